/*
 * Checks text read from files one code point at a time. codePointAt reads a surrogate pair or a
 * single unit, and refused judges it by Unicode category, letting a joiner through only between
 * joinable neighbours. firstFault and cleanText walk the text with that same judgement: the first
 * stops at the first refusal, the second drops refused points or turns word breaks into spaces.
 * isolateName wraps the cleaned text in direction isolates.
 */
#include "untrustedtext.h"

namespace sys {

namespace {

constexpr char32_t ZeroWidthNonJoiner = 0x200C;
constexpr char32_t ZeroWidthJoiner = 0x200D;
constexpr char16_t FirstStrongIsolate = 0x2068;
constexpr char16_t PopDirectionalIsolate = 0x2069;

struct CodePoint
{
    char32_t value = 0;
    qsizetype width = 1;
    // Marks a lone surrogate, which refused always rejects; its width stays 1, so the walk moves
    // on by one unit.
    bool unpaired = false;
};

CodePoint codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    // A high surrogate at the end of the text, or one followed by anything but a low surrogate,
    // falls through and is read alone as unpaired.
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2, false};
    return {c.unicode(), 1, c.isSurrogate()};
}

// What a joiner may stand between: it shapes a word or joins an emoji sequence.
bool joinable(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

bool breaksWords(char32_t character)
{
    const QChar::Category category = QChar::category(character);
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// Whether the code point at `at` is refused, its neighbours given for the joiners.
bool refused(QStringView text, qsizetype at, const CodePoint &point, bool allowLineBreaks)
{
    if (point.unpaired || QChar::isNonCharacter(point.value))
        return true;
    // This comes before the category switch, because CR and LF are Cc and would be refused there.
    if (allowLineBreaks && (point.value == '\n' || point.value == '\r'))
        return false;
    switch (QChar::category(point.value)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Other_Format:
        break;
    default:
        return false;
    }
    if (point.value != ZeroWidthJoiner && point.value != ZeroWidthNonJoiner)
        return true;
    // A joiner at either end lacks a neighbour on one side; for "a" then U+200D, at is 1 and the
    // size is 2, so it is refused.
    if (at == 0 || at + 1 >= text.size())
        return true;
    // The code point before: one unit back, or two for a pair.
    const qsizetype before
        = at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate() ? at - 2
                                                                                     : at - 1;
    const CodePoint previous = codePointAt(text, before);
    // The next code point starts at at + 1 because both joiners are a single UTF-16 unit.
    const CodePoint next = codePointAt(text, at + 1);
    return previous.unpaired || next.unpaired || !joinable(previous.value) || !joinable(next.value);
}

} // namespace

std::optional<TextFault> firstFault(QStringView text, bool allowLineBreaks)
{
    for (qsizetype at = 0; at < text.size();) {
        const CodePoint point = codePointAt(text, at);
        if (refused(text, at, point, allowLineBreaks))
            return TextFault {at, point.value};
        // Stepping by width skips the low half of a pair, so that half is never read on its own as
        // unpaired.
        at += point.width;
    }
    return std::nullopt;
}

QString cleanText(QStringView text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const CodePoint point = codePointAt(text, at);
        if (!refused(text, at, point, false))
            clean.append(text.mid(at, point.width));
        else if (!point.unpaired && breaksWords(point.value))
            clean.append(QLatin1Char(' '));
        at += point.width;
    }
    return clean;
}

QString characterCode(char32_t character)
{
    // Width 4 pads with zeros: 0x9 gives "U+0009", while 0x1F469 keeps its five digits; toUpper
    // capitalises the hex letters.
    return QStringLiteral("U+%1").arg(quint32(character), 4, 16, QLatin1Char('0')).toUpper();
}

QString isolateName(QStringView name)
{
    // Cleaning first removes any isolate or pop inside the name, since they are Cf, so only these
    // two enclose it.
    return QChar(FirstStrongIsolate) + cleanText(name) + QChar(PopDirectionalIsolate);
}

} // namespace sys
