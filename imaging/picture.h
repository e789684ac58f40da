#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A decoded picture. A failed load gives a null picture, which draws nothing; the picture is
// released when the value goes out of scope.
class Picture
{
public:
    Picture() = default;
    explicit Picture(QImage image);

    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage &image() const { return m_image; }

    // This picture stretched to the given size, whatever its aspect ratio; null for an empty size.
    Picture stretched(QSize size) const;

private:
    QImage m_image;
};

namespace imaging {

// The first frame of a GIF, JPEG, BMP or PNG picture held in memory, in its own size. Decoding
// is bounded in time and memory (see picturedecoder.h): a picture past the bounds gives a null
// picture.
Picture loadPicture(const QByteArray &bytes);
// The same, stretched to drawnSize; a JPEG is decoded at about that size straight away, which is
// many times faster and smaller than decoding a photo whole.
Picture loadPicture(const QByteArray &bytes, QSize drawnSize);
// The first frame of the picture in a regular file, whatever its name ends with, stretched to
// drawnSize when it is valid. A FIFO or device at the path is never opened for long.
Picture loadPictureFile(const QString &path, QSize drawnSize = {});

// A picture file larger than this is not read at all.
constexpr qint64 PictureFileLimit = qint64(64) << 20;

} // namespace imaging
