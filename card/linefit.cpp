#include "linefit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <array>

namespace card {

namespace {

int advanceIn(const QFont &font, const QString &line)
{
    return QFontMetrics(font).horizontalAdvance(line);
}

QFont withPixelSize(const QFont &font, int pixelSize)
{
    QFont smaller = font;
    smaller.setPixelSize(pixelSize);
    return smaller;
}

int fittedPixelSize(const QFont &font, const QString &line, int room, int width)
{
    // The width follows the size closely but not exactly (hinting): the size it scales to is
    // tried first, and smaller ones after it until one fits.
    const int own = QFontInfo(font).pixelSize();
    int size = std::clamp(own * room / std::max(1, width), SmallestFittedPixelSize, own - 1);
    while (size > SmallestFittedPixelSize && advanceIn(withPixelSize(font, size), line) > room)
        --size;
    return std::max(size, SmallestFittedPixelSize);
}

} // namespace

namespace {

struct Fitted
{
    QString font;
    QString line;
    int room = 0;
    // 0: the font's own size.
    int pixelSize = 0;
    // The line's width in the size it is drawn in.
    int advance = 0;
};

// The size the line is drawn in, and its width there. Each keystroke draws the card and looks
// for the lines past it: the lines that were not changed are known from the last few, so
// neither is measured again. Known by the font's key, not the font: a font kept past the
// application would be let go after the font engines it holds.
const Fitted &fitted(const QFont &font, const QString &line, int room)
{
    constexpr size_t Remembered = 12;
    thread_local std::array<Fitted, Remembered> known;
    thread_local size_t next = 0;
    const QString key = font.key();
    auto hit = std::find_if(known.begin(), known.end(), [&](const Fitted &entry) {
        return entry.room == room && entry.line == line && entry.font == key;
    });
    if (hit != known.end())
        return *hit;
    Fitted entry {key, line, room, 0, advanceIn(font, line)};
    if (entry.advance > room && QFontInfo(font).pixelSize() > SmallestFittedPixelSize) {
        entry.pixelSize = fittedPixelSize(font, line, room, entry.advance);
        entry.advance = advanceIn(withPixelSize(font, entry.pixelSize), line);
    }
    known[next] = std::move(entry);
    const Fitted &remembered = known[next];
    next = (next + 1) % Remembered;
    return remembered;
}

} // namespace

QFont fittedLineFont(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    if (!shrinkToFit)
        return font;
    const int pixelSize = fitted(font, line, room).pixelSize;
    return pixelSize > 0 ? withPixelSize(font, pixelSize) : font;
}

bool lineFits(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    if (!shrinkToFit)
        return advanceIn(font, line) <= room;
    return fitted(font, line, room).advance <= room;
}

} // namespace card
