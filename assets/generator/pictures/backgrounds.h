#pragma once

#include <QImage>

namespace pictures {

enum class BackgroundTheme { Blue, Teal, Purple, NightSky };

// Card backgrounds share the layout the card program relies on: a plain dark header above
// y = 32, a white avatar square whose inside is exactly x 12..102, y 32..122, and a light grey
// frame on the picture's edge. Only the colours and the decoration differ.
QImage drawBackground(BackgroundTheme theme);

// The colours that must survive palette reduction exactly.
QRgb backgroundFrameColour();
QRgb backgroundSquareColour();

} // namespace pictures
