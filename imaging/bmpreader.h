#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace imaging {

// The layout of an uncompressed 24- or 32-bit BMP, the kind a large picture comes in, read
// from its header; nothing for every other kind, which Qt's reader decodes whole.
struct PlainBmp
{
    QSize size;
    int bytesPerPixel = 3;
    qsizetype pixelsAt = 0;
    qsizetype stride = 0;
    bool topDown = false;
};
std::optional<PlainBmp> readPlainBmp(const QByteArray &bytes);

// The picture reduced row by row towards drawnSize, as it is read from the file's bytes.
QImage decodePlainBmp(const QByteArray &bytes, const PlainBmp &layout, QSize drawnSize);

} // namespace imaging
