#pragma once

#include <QByteArray>

class QImage;

namespace imaging {

// The picture as a complete BMP file, 24 bits a pixel; alpha is dropped. Empty on failure.
QByteArray encodeBmp(const QImage &picture);

// How hard the PNG encoder works at making the file small; the pixels are the same either way.
enum class PngEffort {
    // About a millisecond for a 300 × 140 card: for cards made many at a time.
    Fast,
    // The smallest file in a few tens of milliseconds: for the one card a member saves.
    Best,
};

// The picture as a complete PNG file, 8 bits a sample, with an alpha channel when the picture has
// one, and its text keys; decoded, it gives the picture's pixels exactly. Empty on failure.
QByteArray encodePng(const QImage &picture, PngEffort effort = PngEffort::Fast);

} // namespace imaging
