#include "linefit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>
#include <array>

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

QFont fittedLineFont(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    if (!shrinkToFit)
        return font;
    // Each keystroke draws the card and looks for the lines past it: the lines that were not
    // changed are known from the last few. Known by the font's key, not the font: a font kept
    // past the application would be let go after the font engines it holds.
    struct Fitted
    {
        QString font;
        QString line;
        int room = 0;
        // 0: the font's own size.
        int pixelSize = 0;
    };
    constexpr size_t Remembered = 12;
    thread_local std::array<Fitted, Remembered> known;
    thread_local size_t next = 0;
    const QString key = font.key();
    auto hit = std::find_if(known.begin(), known.end(), [&](const Fitted &fitted) {
        return fitted.room == room && fitted.line == line && fitted.font == key;
    });
    if (hit == known.end()) {
        int pixelSize = 0;
        const int width = advanceIn(font, line);
        if (width > room && QFontInfo(font).pixelSize() > SmallestFittedPixelSize)
            pixelSize = fittedPixelSize(font, line, room, width);
        known[next] = {key, line, room, pixelSize};
        hit = known.begin() + qsizetype(next);
        next = (next + 1) % Remembered;
    }
    return hit->pixelSize > 0 ? withPixelSize(font, hit->pixelSize) : font;
}

bool lineFits(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    return advanceIn(fittedLineFont(font, line, room, shrinkToFit), line) <= room;
}
