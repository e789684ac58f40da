#include "checkertile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace pictures {

QByteArray checkerTileJpeg()
{
    QImage tile(16, 16, QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb grey = qRgb(223, 223, 223);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            tile.setPixel(x, y, ((x < 8) == (y < 8)) ? white : grey);
    }

    // Each square fills exactly one 8 × 8 block, so at full quality only the flat DC term is
    // stored and the greys decode without ringing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(100);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(tile))
        return {};
    return bytes;
}

} // namespace pictures
