#include "helptext.h"

#include <QList>
#include <string_view>

namespace cli {

namespace {

bool wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2010 && c <= 0x2027) // dashes, quotes, dots
        || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
        || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int displayWidth(const QString &text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += wide(c) ? 2 : 1;
    return width;
}

// A line may break before the character at i: after blanks, or beside a wide character (Chinese
// sets no spaces between words) unless that would put a closing mark at a line's start or leave
// an opening one at its end. Never inside a run of narrow characters: --allow-outside, utf-8 and
// 0.5:0.5 stay whole.
bool mayBreakBefore(const QList<uint> &text, qsizetype i)
{
    static const std::u32string_view closing = U"，。、；：！？）》」』”’…";
    static const std::u32string_view opening = U"（《「『“‘";
    const char32_t before = char32_t(text.at(i - 1));
    const char32_t at = char32_t(text.at(i));
    if (at == U' ')
        return false;
    if (before == U' ')
        return true;
    if (!wide(before) && !wide(at))
        return false;
    return closing.find(at) == std::u32string_view::npos
        && opening.find(before) == std::u32string_view::npos;
}

QString wrapText(const QString &text, int width, int indent)
{
    const QList<uint> characters = text.toUcs4();
    // The pieces between the places a line may break, each with the blanks that end it.
    QStringList pieces;
    qsizetype start = 0;
    // A placeholder in braces ({论坛职位}) is one word.
    bool inBraces = characters.value(0) == U'{';
    for (qsizetype i = 1; i <= characters.size(); ++i) {
        const bool breaks = i == characters.size() || (!inBraces && mayBreakBefore(characters, i));
        if (i < characters.size() && characters.at(i) == U'{')
            inBraces = true;
        else if (i < characters.size() && characters.at(i - 1) == U'}')
            inBraces = false;
        if (breaks) {
            pieces << QString::fromUcs4(
                reinterpret_cast<const char32_t *>(characters.constData()) + start, i - start);
            start = i;
        }
    }
    const auto trimmedEnd = [](QString line) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        return line;
    };
    QString wrapped;
    QString line;
    const QString margin(indent, QLatin1Char(' '));
    const int available = width - indent;
    for (const QString &piece : pieces) {
        if (!line.isEmpty() && displayWidth(line + trimmedEnd(piece)) > available) {
            wrapped += trimmedEnd(line) + QLatin1Char('\n') + margin;
            line.clear();
        }
        line += piece;
    }
    return wrapped + trimmedEnd(line);
}

} // namespace cli
