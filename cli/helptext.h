#pragma once

#include <QString>

namespace cli {

// The columns a text takes on a terminal: two for a wide character (Chinese, Japanese, Korean,
// full-width forms, and the curly quotes and marks a Chinese terminal draws wide), one for any
// other.
int displayWidth(const QString &text);

// The text wrapped to lines of at most width columns when it starts at column indent (what comes
// before it on its first line takes those columns): each line after the first starts with indent
// spaces. Lines break only where a line may break (between words, between two Chinese
// characters, never before a closing mark): an option name, a number or a placeholder stays
// whole. A word longer than a line is left whole on a line of its own.
QString wrapText(const QString &text, int width, int indent);

} // namespace cli
