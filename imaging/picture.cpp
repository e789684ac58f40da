#include "picture.h"

#include "files.h"
#include "picturedecoder.h"

Picture::Picture(QImage image)
    : m_image(std::move(image))
{ }

Picture Picture::stretched(QSize size) const
{
    if (isNull() || size.isEmpty())
        return {};
    if (size == m_image.size())
        return *this;
    return Picture(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

namespace imaging {

Picture loadPicture(const QByteArray &bytes)
{
    return Picture(decodePicture(bytes));
}

Picture loadPicture(const QByteArray &bytes, QSize drawnSize)
{
    const Picture picture(decodePicture(bytes, drawnSize));
    return drawnSize.isValid() ? picture.stretched(drawnSize) : picture;
}

Picture loadPictureFile(const QString &path, QSize drawnSize)
{
    const std::optional<sys::FileContents> file = sys::readRegularFile(path, PictureFileLimit);
    if (!file)
        return {};
    return loadPicture(file->bytes, drawnSize);
}

} // namespace imaging
