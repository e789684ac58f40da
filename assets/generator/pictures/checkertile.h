#pragma once

#include <QByteArray>

namespace pictures {

// The 16 × 16 tile shown behind transparent parts of a picture: four 8 × 8 squares, white at
// the top left and bottom right, light grey elsewhere, as a baseline JPEG.
QByteArray checkerTileJpeg();

} // namespace pictures
