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

int fittedPixelSize(const QFont &font, const QString &line, int room)
{
    // The width follows the size closely but not exactly (hinting): the largest size that
    // fits is searched among the sizes below the font's own.
    int fits = SmallestFittedPixelSize;
    int tooWide = QFontInfo(font).pixelSize();
    while (tooWide - fits > 1) {
        const int middle = (fits + tooWide) / 2;
        if (advanceIn(withPixelSize(font, middle), line) <= room)
            fits = middle;
        else
            tooWide = middle;
    }
    return fits;
}

} // namespace

QFont fittedLineFont(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    if (!shrinkToFit)
        return font;
    // Each keystroke draws the card and looks for the lines past it: the lines that were not
    // changed are known from the last few.
    struct Fitted
    {
        QFont font;
        QString line;
        int room = 0;
        // Kept whole: a font made anew looks up its glyphs anew.
        QFont fitted;
    };
    constexpr size_t Remembered = 12;
    thread_local std::array<Fitted, Remembered> known;
    thread_local size_t next = 0;
    const auto hit = std::find_if(known.begin(), known.end(), [&](const Fitted &fitted) {
        return fitted.room == room && fitted.line == line && fitted.font == font;
    });
    if (hit != known.end())
        return hit->fitted;
    QFont fitted = font;
    if (advanceIn(font, line) > room) {
        const int pixelSize = fittedPixelSize(font, line, room);
        if (pixelSize < QFontInfo(font).pixelSize())
            fitted = withPixelSize(font, pixelSize);
    }
    known[next] = {font, line, room, fitted};
    next = (next + 1) % Remembered;
    return fitted;
}

bool lineFits(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    return advanceIn(fittedLineFont(font, line, room, shrinkToFit), line) <= room;
}
