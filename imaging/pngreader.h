#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <chrono>
#include <optional>

namespace imaging {

// PNG header facts, read without decoding.
struct PngHeader
{
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};
std::optional<PngHeader> readPngHeader(const QByteArray &bytes);

// Decodes a PNG with libpng into 8-bit ARGB32 (not premultiplied), or a null image when it is
// broken or takes longer than time (processor time, DecodeClock). Qt's own reader gets some kinds
// wrong (16-bit colour with a transparent colour), loses data when its device gives short reads,
// and prints libpng's complaints about a broken file on the terminal. (libpng's simplified reader
// would be shorter, but it garbles 16-bit interlaced files.) A decode that ran out of time says so
// in problem. With a drawn size, a picture that is not interlaced is read row by row and reduced
// towards that size as it comes (premultiplied then), so memory follows the drawn size rather than
// the picture's.
QImage decodePng(const QByteArray &bytes, std::chrono::milliseconds time,
    DecodeProblem *problem = nullptr, QSize drawnSize = {});

} // namespace imaging
