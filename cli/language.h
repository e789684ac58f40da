#pragma once

#include <QString>

namespace cli {

// True when the user's locale for messages is an English one (LC_ALL, LC_MESSAGES or LANG, the
// first that is set, begins with "en"): the command line's help and usage texts are then
// English; otherwise Chinese, as the window is.
bool englishLocale();

// The Chinese text, or the English one under an English locale.
inline QString text(const char *chinese, const char *english)
{
    return QString::fromUtf8(englishLocale() ? english : chinese);
}

} // namespace cli
