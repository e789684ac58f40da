#pragma once

#include <QByteArray>

class QImage;

namespace imaging {

// The picture as a complete BMP file, 24 bits a pixel; alpha is dropped. Empty on failure.
QByteArray encodeBmp(const QImage &picture);

// The picture as a complete PNG file, 8 bits a sample, with an alpha channel when the picture has
// one, and its text keys; decoded, it gives the picture's pixels exactly. Empty on failure.
QByteArray encodePng(const QImage &picture);

} // namespace imaging
