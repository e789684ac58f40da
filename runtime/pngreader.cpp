/*
 * Reads a PNG's size, bit depth and colour type straight from fixed IHDR offsets. It also decodes
 * whole PNGs through libpng's png_image interface into an ARGB32 QImage, whose rows libpng fills
 * in place.
 */
#include "pngreader.h"

#include <png.h>

namespace runtime {

namespace {
quint32 be32(const QByteArray &bytes, qsizetype at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}
} // namespace

std::optional<PngHeader> readPngHeader(const QByteArray &bytes)
{
    // Signature, then the IHDR chunk: length, "IHDR", width, height, depth, colour type.
    if (bytes.size() < 33 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return std::nullopt;
    const quint32 width = be32(bytes, 16), height = be32(bytes, 20);
    // Zero is not a valid PNG size, and a size above 0x7FFFFFFF would not fit the int fields.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return PngHeader {int(width), int(height), quint8(bytes[24]), quint8(bytes[25])};
}

QImage decodePngWithLibpng(const QByteArray &bytes)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size())))
        return {};
    // BGRA in memory is QImage's ARGB32 on a little-endian machine.
    png.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    // The QImage's bytesPerLine is passed as the row stride, so libpng writes each row where
    // QImage expects it.
    if (!png_image_finish_read(&png, nullptr, image.bits(), int(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

} // namespace runtime
