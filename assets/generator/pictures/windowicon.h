#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

namespace pictures {

// The 16 colours of the window icon; entry 0 is black, as masked icon pixels need.
QList<QRgb> windowIconPalette();

// One step of the icon's design on its 32 × 32 grid: a rectangle filled with a palette colour,
// or, when clears is set, cut back to transparent.
struct IconShape
{
    QRect area;
    QRgb colour = 0;
    bool clears = false;
};

// A name card: dark header, white avatar square and text lines, on a transparent ground. Only
// palette colours, so nothing is lost in the 16-colour icon; painted in this order.
QList<IconShape> windowIconShapes();

// The design painted at side × side pixels; at 32 it is the window icon pixel for pixel.
QImage drawIconAt(int side);

// The 32 × 32 window icon.
QImage drawWindowIcon();

} // namespace pictures
