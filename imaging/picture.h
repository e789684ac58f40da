#pragma once

#include "files.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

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

// The first frame (the first page, the best icon) of a picture held in memory, in its own size,
// in any format decodePicture draws. Decoding is bounded in time and memory (see
// picturedecoder.h): a picture past the bounds gives a null picture.
Picture loadPicture(const QByteArray &bytes);
// The same, stretched to drawnSize; most formats are decoded at about that size straight away
// (scaled or row by row), which is many times faster and smaller than decoding a photo whole.
Picture loadPicture(const QByteArray &bytes, QSize drawnSize);
// How a picture is brought to the size it is drawn at: stretched to it whatever its shape, or
// kept in shape and made just large enough to cover it (coveringpicture.h), for a picture that
// is cropped to its box.
enum class Sizing { Stretch, Cover };
Picture loadPicture(const QByteArray &bytes, QSize drawnSize, Sizing sizing);
// A picture file larger than this is not read at all.
constexpr qint64 PictureFileLimit = qint64(64) << 20;

// Why a path gives no picture.
enum class PictureProblem {
    None,
    NoFile,
    Folder,
    // A FIFO, a device or a socket.
    NotAFile,
    // No permission, or an error while reading.
    Unreadable,
    // Larger than PictureFileLimit.
    FileTooLarge,
    NotAPicture,
    // A picture in a format that is not drawn (Netpbm, XPM, TGA ...).
    UnsupportedFormat,
    // The picture declares more than may be decoded.
    TooLarge,
    Damaged,
    TooSlow,
    // Changed while it was read: perhaps still being written.
    Changing,
    // The file ends before the picture does: the picture is given as far as it was decoded.
    Incomplete,
};

struct PictureFile
{
    // Null when the file gives no picture, and then problem tells why; a picture comes with a
    // problem only when it is Incomplete.
    Picture picture;
    PictureProblem problem = PictureProblem::None;
    // The identity of what was read; nothing when nothing was read whole.
    std::optional<sys::FileStamp> stamp;
    // The file's bytes as read (for the frames of an animation).
    QByteArray bytes;
};

// The first frame of the picture in a regular file, whatever its name ends with, stretched to
// drawnSize when it is valid. Every avatar file is read through here: a FIFO or device at the
// path is never opened for long, and the decode is bounded as decodePicture bounds it.
PictureFile readPictureFile(
    const QString &path, QSize drawnSize = {}, Sizing sizing = Sizing::Stretch);

} // namespace imaging
