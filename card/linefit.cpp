#include "linefit.h"

#include <QFontInfo>
#include <QFontMetrics>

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

} // namespace

QFont fittedLineFont(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    if (!shrinkToFit || advanceIn(font, line) <= room)
        return font;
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
    return fits < QFontInfo(font).pixelSize() ? withPixelSize(font, fits) : font;
}

bool lineFits(const QFont &font, const QString &line, int room, bool shrinkToFit)
{
    return advanceIn(fittedLineFont(font, line, room, shrinkToFit), line) <= room;
}
