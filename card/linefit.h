#pragma once

#include <QFont>
#include <QString>

namespace card {

// A card line that runs past the card may be drawn smaller, down to a size still easy to read;
// what does not fit even then is cut as any line is.
constexpr int SmallestFittedPixelSize = 9;

// The font the line is drawn in within room pixels: font itself when the line fits or when
// shrinking is off, else the largest smaller pixel size at which it fits, at least
// SmallestFittedPixelSize.
QFont fittedLineFont(const QFont &font, const QString &line, int room, bool shrinkToFit);

// Whether the line, drawn in fittedLineFont, fits in room pixels.
bool lineFits(const QFont &font, const QString &line, int room, bool shrinkToFit);

} // namespace card
