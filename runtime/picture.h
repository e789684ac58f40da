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

namespace runtime {

// Decoding is bounded: a picture that would need more memory than this is not loaded, so a file
// that declares a huge size cannot exhaust the machine.
constexpr int pictureAllocationLimitMB = 256;

// The first frame of a GIF, JPEG or BMP picture held in memory.
Picture loadPicture(const QByteArray &bytes);
// The first frame of the picture in a file, whatever its name ends with.
Picture loadPictureFile(const QString &path);

} // namespace runtime
