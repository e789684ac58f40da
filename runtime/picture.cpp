/*
 * Wraps a QImage as a Picture and decodes pictures from memory or from a file through one shared
 * reader. That reader caps allocation, turns the image upright by its stored orientation and
 * converts the result to premultiplied ARGB32.
 */
#include "picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

Picture::Picture(QImage image)
    : m_image(std::move(image))
{ }

Picture Picture::stretched(QSize size) const
{
    if (isNull() || size.isEmpty())
        return {};
    // A matching size returns this picture unchanged, with no rescaling.
    if (size == m_image.size())
        return *this;
    return Picture(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

namespace runtime {

namespace {
Picture readFirstFrame(QIODevice *device)
{
    QImageReader reader(device);
    reader.setAllocationLimit(pictureAllocationLimitMB);
    // Phone photos store their orientation apart from the pixels; show them upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Every non-null result leaves here as premultiplied ARGB32, whatever the source format was.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return Picture(std::move(image));
}
} // namespace

Picture loadPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return readFirstFrame(&buffer);
}

Picture loadPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readFirstFrame(&file);
}

} // namespace runtime
