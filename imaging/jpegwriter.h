#pragma once

#include <QByteArray>

class QImage;

namespace imaging {

// Encodes the picture as a baseline JPEG with libjpeg-turbo, without chroma subsampling (4:4:4):
// the card's thin coloured strokes lose their colour at 4:2:0. Quality is 1..100. The picture's
// alpha is dropped. Empty on failure.
QByteArray encodeJpeg(const QImage &picture, int quality);

} // namespace imaging
