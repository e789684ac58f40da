#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace runtime {

// PNG header facts, read without decoding.
struct PngHeader
{
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
};
std::optional<PngHeader> readPngHeader(const QByteArray &bytes);

// Decodes a PNG with libpng into 8-bit ARGB32 (not premultiplied). Used for the kinds that Qt's
// own reader gets wrong (16-bit colour with a transparent colour). libpng's simplified reader
// would be shorter, but it garbles 16-bit interlaced files.
QImage decodePngWithLibpng(const QByteArray &bytes);

} // namespace runtime
