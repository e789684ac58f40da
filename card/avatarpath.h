#pragma once

#include <QString>

namespace card {

// The file that the avatar box's text names. The box keeps the text as the user pasted it; a
// file manager's copied address (file:///…, percent-encoded) and blanks or a line break around
// a path name the file they surround, as a dropped file would.
QString avatarPathFromText(const QString &text);

} // namespace card
