#include "glyphcoverage.h"

#include <QFontMetrics>

namespace card {

namespace {

// What shapes nothing of its own: shaping leaves it out or joins it to its neighbours.
bool drawsNothingByDesign(char32_t c)
{
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<char32_t> charactersNoFontDraws(const QString &text, const QFont &font)
{
    QList<char32_t> undrawn;
    // The metrics' font engine asks the fallback fonts in the order drawing does; a character
    // the card's own face has is answered at once, so a line of common text costs about a
    // microsecond.
    const QFontMetrics metrics(font);
    for (const char32_t c : text.toUcs4()) {
        if (undrawn.contains(c) || drawsNothingByDesign(c) || metrics.inFontUcs4(c))
            continue;
        undrawn.append(c);
        if (undrawn.size() == MaxUndrawnReported)
            break;
    }
    return undrawn;
}

QList<std::pair<int, QList<char32_t>>> linesWithUndrawnCharacters(
    const CardLines &lines, const QFont &font)
{
    QList<std::pair<int, QList<char32_t>>> found;
    for (int i = 0; i < int(lines.size()); ++i) {
        // A blank line is not written at all.
        if (lines[size_t(i)].trimmed().isEmpty())
            continue;
        QList<char32_t> undrawn = charactersNoFontDraws(lines[size_t(i)], font);
        if (!undrawn.isEmpty())
            found.append({i, std::move(undrawn)});
    }
    return found;
}

} // namespace card
