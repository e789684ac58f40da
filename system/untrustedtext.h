#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// One rule for text that comes from a file (a card's recipe, a template's settings, a member
// list, a name shown in a message): no character that is not drawn as itself may come in, so
// that such a text can neither reorder nor hide what is shown around it nor split a message
// into lines of its own.
//
// Refused are control characters (Unicode category Cc), format characters (Cf: the direction
// overrides and isolates, zero-width spaces, the byte order mark, tags…), the line and paragraph
// separators U+2028 and U+2029, code points that are no characters (U+FFFE, U+FFFF and their
// kind) and surrogates that are not paired. The one exception is the joiner and the non-joiner
// (U+200D, U+200C) between two letters, marks or symbols, where they shape a word or join an
// emoji sequence (👩‍💻) and cannot reorder anything.

namespace sys {

struct TextFault
{
    // Where the first refused character starts, counted in UTF-16 units.
    qsizetype at = 0;
    // The character itself; for an unpaired surrogate, the surrogate's own value.
    char32_t character = 0;
};

// The first character of the text that the rule refuses; nothing when the text is clean.
// allowLineBreaks lets CR and LF through, for a list's quoted field that spans lines.
std::optional<TextFault> firstFault(QStringView text, bool allowLineBreaks = false);

inline bool isCleanText(QStringView text)
{
    return !firstFault(text);
}

// The text with every refused character taken out: a control character, a line or paragraph
// separator becomes a space (it separated words), anything else refused goes.
QString cleanText(QStringView text);

// The character as "U+202E", for a reason told to the user.
QString characterCode(char32_t character);

// A name put into a sentence of the program's own, between the first-strong isolate and the pop
// directional isolate (U+2068 … U+2069): whatever its characters, it is shown in its own
// direction and cannot move the words around it. Refused characters are taken out first (as
// cleanText does), so nothing in it can end the isolation early or break the line.
QString isolateName(QStringView name);

} // namespace sys
