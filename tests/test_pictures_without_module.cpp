// The program without its decoding helper (a broken or partial install): the formats that
// the helper decodes are refused as unsupported, the others still draw. This test is built into a
// folder of its own, where no module folder lies beside it.

#include "avatarframes.h"
#include "decoderequest.h"
#include "formatdecoders.h"
#include "picture.h"
#include "picturedecoder.h"
#include "picturefiles.h"
#include "privatemodule.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ModuleFormat
{
    const char *name;
    QByteArray bytes;
};

// Enough of each format for its signature check; with the module these are damaged files.
const ModuleFormat ModuleFormats[] = {
    {"webp",
        QByteArray(
            "RIFF\x1A\0\0\0WEBPVP8L\x0D\0\0\0\x2F\0\0\0\x10\x07\x10\x11\x11\x88\x88\xFE\x07\0",
            34)},
    {"heic",
        QByteArray("\0\0\0\x18"
                   "ftypheic\0\0\0\0mif1heic",
            24)},
    {"avif",
        QByteArray("\0\0\0\x18"
                   "ftypavif\0\0\0\0mif1avif",
            24)},
    {"tiff", QByteArray("II*\0\x08\0\0\0\0\0", 10)},
    {"svg", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>")},
};

TEST(PicturesWithoutModule, TheHelperIsNotFound)
{
    EXPECT_EQ(imaging::formatDecoders(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(sys::privateProgramPath(imaging::DecodingHelperName)));
}

TEST(PicturesWithoutModule, ItsFormatsAreRefusedAsUnsupported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const ModuleFormat &format : ModuleFormats) {
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        EXPECT_TRUE(imaging::decodePicture(format.bytes, QSize(48, 48), {}, &problem).isNull())
            << format.name;
        EXPECT_EQ(problem, imaging::DecodeProblem::Unsupported) << format.name;

        const QString path = dir.filePath(QString::fromLatin1(format.name));
        ASSERT_TRUE(picturefiles::writeFile(path, format.bytes));
        const imaging::PictureFile file = imaging::readPictureFile(path, QSize(48, 48));
        EXPECT_TRUE(file.picture.isNull()) << format.name;
        EXPECT_EQ(file.problem, imaging::PictureProblem::UnsupportedFormat) << format.name;
    }
}

TEST(PicturesWithoutModule, AnAnimatedWebpHasNoFrames)
{
    QBuffer device;
    device.setData(ModuleFormats[0].bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const AvatarFrames frames = readAvatarFrames(&device, QSize(48, 48), FrameBudget {});
    EXPECT_TRUE(frames.frames.empty());
    EXPECT_TRUE(frames.delaysCentiseconds.empty());
}

TEST(PicturesWithoutModule, TheOtherFormatsStillDraw)
{
    const QByteArray png = picturefiles::png({.width = 20, .height = 10});
    imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
    EXPECT_EQ(imaging::decodePicture(png, {}, {}, &problem).size(), QSize(20, 10));
    EXPECT_EQ(problem, imaging::DecodeProblem::None);
}

} // namespace
