/*
 * Turns encoded bytes into Picture values. The loadPicture overloads either decode at a covering
 * size or decode for the drawn size and then stretch to it exactly. readPictureFile reads a file
 * under PictureFileLimit, decodes it the same way and names a PictureProblem. A failed read is
 * explained from stat checks alone, and a failed decode maps the decoder's problem.
 */
#include "picture.h"

#include "coveringpicture.h"
#include "files.h"
#include "picturedecoder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

Picture::Picture(QImage image)
    : m_image(std::move(image))
{ }

Picture Picture::stretched(QSize size) const
{
    // A null picture or empty size gives a null Picture; aspect is ignored, so 100×50 stretched to
    // 64×64 is distorted.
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
    // An invalid drawnSize, such as a default QSize, keeps the decoded size unstretched.
    return drawnSize.isValid() ? picture.stretched(drawnSize) : picture;
}

Picture loadPicture(const QByteArray &bytes, QSize drawnSize, Sizing sizing)
{
    // Cover needs a valid size; otherwise this falls back to decoding and stretching.
    if (sizing == Sizing::Cover && drawnSize.isValid())
        return Picture(decodeCovering(bytes, drawnSize));
    return loadPicture(bytes, drawnSize);
}

namespace {

PictureProblem problemOf(DecodeProblem problem)
{
    switch (problem) {
    case DecodeProblem::None:
        return PictureProblem::None;
    case DecodeProblem::NotAPicture:
        return PictureProblem::NotAPicture;
    case DecodeProblem::TooLarge:
        return PictureProblem::TooLarge;
    case DecodeProblem::Damaged:
        return PictureProblem::Damaged;
    case DecodeProblem::TooSlow:
        return PictureProblem::TooSlow;
    case DecodeProblem::Unsupported:
        return PictureProblem::UnsupportedFormat;
    case DecodeProblem::Incomplete:
        return PictureProblem::Incomplete;
    }
    // Reached only for a value outside the enumerators, as every listed one returns above.
    return PictureProblem::Damaged;
}

// Why a path could not be read, told from a stat alone, which never blocks.
PictureProblem unreadableBecause(const QString &path, const std::optional<sys::FileStamp> &before)
{
    // Checked from most to least specific; the size test uses the same limit as the read.
    const QFileInfo info(path);
    if (!info.exists())
        return PictureProblem::NoFile;
    if (info.isDir())
        return PictureProblem::Folder;
    if (!info.isFile())
        return PictureProblem::NotAFile;
    if (info.size() > PictureFileLimit)
        return PictureProblem::FileTooLarge;
    // The stamp taken before the read differs now: the file changed while it was read.
    if (before && sys::stampOf(path) != before)
        return PictureProblem::Changing;
    return PictureProblem::Unreadable;
}

} // namespace

PictureFile readPictureFile(const QString &path, QSize drawnSize, Sizing sizing)
{
    PictureFile result;
    // Taken before the read so a failure can be told apart as a file that changed meanwhile.
    const std::optional<sys::FileStamp> before = sys::stampOf(path);
    std::optional<sys::FileContents> file = sys::readRegularFile(path, PictureFileLimit);
    if (!file) {
        result.problem = unreadableBecause(path, before);
        return result;
    }
    result.stamp = file->stamp;
    result.bytes = std::move(file->bytes);
    DecodeProblem problem = DecodeProblem::None;
    if (sizing == Sizing::Cover && drawnSize.isValid()) {
        result.picture = Picture(decodeCovering(result.bytes, drawnSize, {}, &problem));
    } else {
        const Picture picture(decodePicture(result.bytes, drawnSize, {}, &problem));
        result.picture = drawnSize.isValid() ? picture.stretched(drawnSize) : picture;
    }
    // An Incomplete decode keeps its picture but reports the problem; a non-null picture with any
    // other problem reports None.
    result.problem = result.picture.isNull() || problem == DecodeProblem::Incomplete
        ? problemOf(problem)
        : PictureProblem::None;
    if (result.problem == PictureProblem::NotAPicture) {
        // Told apart from text or anything else by what Qt's readers recognise; only a header
        // is looked at.
        QBuffer buffer(&result.bytes);
        buffer.open(QIODevice::ReadOnly);
        // A header Qt recognises means a picture this decoder cannot read; otherwise NotAPicture
        // stands.
        if (!QImageReader::imageFormat(&buffer).isEmpty())
            result.problem = PictureProblem::UnsupportedFormat;
    }
    // A null picture never goes out without a reason: one with None or Incomplete becomes Damaged.
    if (result.picture.isNull()
        && (result.problem == PictureProblem::None || result.problem == PictureProblem::Incomplete))
        result.problem = PictureProblem::Damaged;
    return result;
}

} // namespace imaging
