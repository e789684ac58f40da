#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

namespace pictures {

// The 16 colours of the window icon; entry 0 is black, as masked icon pixels need.
QList<QRgb> windowIconPalette();

// A 32 × 32 name card: dark header, white avatar square and text lines, on a transparent
// ground. Drawn only in palette colours so nothing is lost in the 16-colour icon.
QImage drawWindowIcon();

} // namespace pictures
