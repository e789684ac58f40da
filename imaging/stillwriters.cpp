#include "stillwriters.h"

#include <QBuffer>
#include <QImage>

namespace imaging {

namespace {

QByteArray encode(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format))
        return {};
    return bytes;
}

} // namespace

QByteArray encodeBmp(const QImage &picture)
{
    // Without alpha, three bytes a pixel: the file every program reads.
    return encode(picture.convertToFormat(QImage::Format_RGB888), "BMP");
}

QByteArray encodePng(const QImage &picture)
{
    return encode(picture, "PNG");
}

} // namespace imaging
