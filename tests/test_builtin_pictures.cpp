/*
 * Tests the committed pictures (four GIF backgrounds, an animated GIF avatar, an icon and a JPEG
 * tile) by decoding them independently and checking their size, colours, layout and animation,
 * then checks that the generator remakes them. GIFs are read from memory through giflib: slurp
 * hands DGifOpen a MemoryReader, and readFromMemory feeds it bytes on demand. The
 * BackgroundPicture fixture runs each background test once per file and hue, while the
 * DefaultAvatar fixture rebuilds what a viewer would show at each frame. main creates a
 * QCoreApplication before running the tests so Qt's image plugins can be found.
 */
#include "buildpaths.h"
#include "generatorcheck.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// File names handed to the generator check; the background and avatar tests name their files again
// themselves.
const QStringList AllPictures {
    QStringLiteral("模版背景1.gif"),
    QStringLiteral("模版背景2.gif"),
    QStringLiteral("模版背景3.gif"),
    QStringLiteral("模版背景4.gif"),
    QStringLiteral("默认头像.gif"),
    QStringLiteral("窗口图标.ico"),
    QStringLiteral("棋盘底图.jpg"),
};

// Reads from the directory named by the NAMECARD_PICTURES_DIR build path; the tests treat an empty
// result as a missing file.
QByteArray committed(const QString &name)
{
    return readFileBytes(QDir(buildPath("NAMECARD_PICTURES_DIR")).filePath(name));
}

// The GIF checks decode with giflib rather than the generator's own code, so a fault in the
// writer cannot vouch for itself.
struct MemoryReader
{
    // The whole file, held for giflib to read from.
    QByteArray bytes;
    // Offset of the next unread byte; it only moves forward.
    qsizetype position = 0;
};

// Copies up to length bytes from the current position and advances it, so a read near the end
// comes back short. For example, with 10 bytes left and length 16, it copies 10 and returns 10.
int readFromMemory(GifFileType *file, GifByteType *out, int length)
{
    auto *reader = static_cast<MemoryReader *>(file->UserData);
    const int available = int(std::min<qsizetype>(length, reader->bytes.size() - reader->position));
    std::copy_n(reader->bytes.constData() + reader->position, available, out);
    reader->position += available;
    return available;
}

// Lets unique_ptr close the handle with DGifCloseFile, discarding its error code.
struct GifCloser
{
    void operator()(GifFileType *file) const { DGifCloseFile(file, nullptr); }
};
using GifPointer = std::unique_ptr<GifFileType, GifCloser>;

// The reader is declared before the file, so the file is destroyed first and never outlives the
// reader its UserData points to. Living on the heap also keeps the reader's address fixed after
// DGifOpen has stored it.
struct Gif
{
    MemoryReader reader;
    GifPointer file;
};

// Returns null if opening or slurping fails; the error code is not reported.
std::unique_ptr<Gif> slurp(const QByteArray &bytes)
{
    auto gif = std::make_unique<Gif>();
    gif->reader.bytes = bytes;
    int error = 0;
    gif->file.reset(DGifOpen(&gif->reader, readFromMemory, &error));
    if (!gif->file || DGifSlurp(gif->file.get()) != GIF_OK)
        return nullptr;
    return gif;
}

// Reads only the global colour map, so it relies on expectPlainFullScreenGif's rule that no frame
// has a local table.
QRgb colourOf(const GifFileType *file, int index)
{
    const GifColorType &c = file->SColorMap->Colors[index];
    return qRgb(c.Red, c.Green, c.Blue);
}

// The frame's picture as RGB, looked up in the global colour table.
QImage frameImage(const GifFileType *file, int frame)
{
    // RasterBits holds one index byte per pixel, row by row, across the frame's own width.
    const SavedImage &image = file->SavedImages[frame];
    QImage result(image.ImageDesc.Width, image.ImageDesc.Height, QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x)
            result.setPixel(x, y, colourOf(file, image.RasterBits[y * result.width() + x]));
    }
    return result;
}

// Gives nullopt both when the frame has no graphics control extension and when converting it
// fails.
std::optional<GraphicsControlBlock> controlOf(GifFileType *file, int frame)
{
    const SavedImage &image = file->SavedImages[frame];
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        if (image.ExtensionBlocks[i].Function == GRAPHICS_EXT_FUNC_CODE) {
            GraphicsControlBlock control {};
            if (DGifSavedExtensionToGCB(file, frame, &control) != GIF_OK)
                return std::nullopt;
            return control;
        }
    }
    return std::nullopt;
}

// Requires a GIF89a signature, a 256-colour global table, and frames that each fill the whole
// screen with no local table.
void expectPlainFullScreenGif(
    const QByteArray &bytes, const GifFileType *file, int width, int height)
{
    EXPECT_TRUE(bytes.startsWith("GIF89a"));
    EXPECT_EQ(file->SWidth, width);
    EXPECT_EQ(file->SHeight, height);
    // This ASSERT only returns from the helper; the calling test goes on.
    ASSERT_NE(file->SColorMap, nullptr);
    EXPECT_EQ(file->SColorMap->ColorCount, 256);
    for (int frame = 0; frame < file->ImageCount; ++frame) {
        const GifImageDesc &desc = file->SavedImages[frame].ImageDesc;
        EXPECT_EQ(desc.Left, 0);
        EXPECT_EQ(desc.Top, 0);
        EXPECT_EQ(desc.Width, width);
        EXPECT_EQ(desc.Height, height);
        EXPECT_EQ(desc.ColorMap, nullptr) << "frame " << frame << " has a local colour table";
    }
}

// Converts an 8-bit sRGB channel to linear light. For example, 128 gives 0.502, and ((0.502 +
// 0.055) / 1.055)^2.4 is about 0.216.
double channelLuminance(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(QRgb colour)
{
    return 0.2126 * channelLuminance(qRed(colour)) + 0.7152 * channelLuminance(qGreen(colour))
        + 0.0722 * channelLuminance(qBlue(colour));
}

// WCAG contrast ratio against white, whose luminance is 1: black scores 21 and white scores 1.
double contrastWithWhite(QRgb colour)
{
    return 1.05 / (relativeLuminance(colour) + 0.05);
}

struct MeanColour
{
    double red = 0;
    double green = 0;
    double blue = 0;
};

// The area is inclusive and must be non-empty and inside the image, or the count is zero or
// pixel() reads outside.
MeanColour meanOver(const QImage &image, const QRect &area)
{
    MeanColour mean;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            mean.red += qRed(pixel);
            mean.green += qGreen(pixel);
            mean.blue += qBlue(pixel);
        }
    }
    const double count = double(area.width()) * area.height();
    return {mean.red / count, mean.green / count, mean.blue / count};
}

// Both colours are fully opaque, as pixels of the RGB32 frames compare.
constexpr QRgb White = 0xffffffff;
constexpr QRgb FrameGrey = 0xffcccccc;
// Covers x 12 to 102 and y 32 to 122.
const QRect AvatarSquare(12, 32, 91, 91);
// Covers x 120 to 297 and y 32 to 138.
const QRect TextArea(120, 32, 178, 107);

enum class Hue { Blue, Teal, Purple, NightSky };

struct BackgroundCase
{
    const char *file;
    Hue hue;
};

class BackgroundPicture : public ::testing::TestWithParam<BackgroundCase>
{
protected:
    // An ASSERT failing in SetUp skips the test body, so the tests can use gif and image without
    // checking them.
    void SetUp() override
    {
        bytes = committed(QString::fromUtf8(GetParam().file));
        ASSERT_FALSE(bytes.isEmpty());
        gif = slurp(bytes);
        ASSERT_TRUE(gif);
        ASSERT_EQ(gif->file->ImageCount, 1);
        image = frameImage(gif->file.get(), 0);
    }

    QByteArray bytes;
    std::unique_ptr<Gif> gif;
    QImage image;
};

// A missing control block is accepted; if one is present, it must name no transparent colour.
TEST_P(BackgroundPicture, IsOneOpaqueFullSizeFrame)
{
    expectPlainFullScreenGif(bytes, gif->file.get(), 300, 140);
    const auto control = controlOf(gif->file.get(), 0);
    if (control) {
        EXPECT_EQ(control->TransparentColor, NO_TRANSPARENT_COLOR);
    }
}

// Each border pixel, and only the border, is FrameGrey; the avatar square, and only it, is white.
// The count of 8281 white pixels confirms the square's size.
TEST_P(BackgroundPicture, FrameAndAvatarSquareUseTheirExactColours)
{
    const QRect whole = image.rect();
    int whitePixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool edge = x == 0 || y == 0 || x == whole.right() || y == whole.bottom();
            ASSERT_EQ(edge, pixel == FrameGrey) << "at " << x << "," << y;
            ASSERT_EQ(AvatarSquare.contains(x, y), pixel == White) << "at " << x << "," << y;
            whitePixels += pixel == White;
        }
    }
    EXPECT_EQ(whitePixels, 91 * 91);
}

TEST_P(BackgroundPicture, AvatarSquareHasDarkDashDotLineAndLightShadow)
{
    // The ring sits one pixel outside the square, at x 11 to 103 and y 31 to 123, so each side has
    // 93 points.
    const QRect ring = AvatarSquare.adjusted(-1, -1, 1, 1);
    const std::vector<std::vector<QPoint>> sides = [&] {
        std::vector<std::vector<QPoint>> result(4);
        for (int x = ring.left(); x <= ring.right(); ++x) {
            result[0].push_back({x, ring.top()});
            result[1].push_back({x, ring.bottom()});
        }
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            result[2].push_back({ring.left(), y});
            result[3].push_back({ring.right(), y});
        }
        return result;
    }();
    // The line's own colour is the commonest on each side; the gaps show something else.
    for (const auto &side : sides) {
        std::map<QRgb, int> counts;
        for (const QPoint &point : side)
            ++counts[image.pixel(point)];
        // Ties go to the lowest QRgb, since max_element keeps the first largest count.
        const auto line = std::max_element(counts.begin(), counts.end(),
            [](const auto &a, const auto &b) { return a.second < b.second; });
        EXPECT_LT(relativeLuminance(line->first), 0.03) << "the line is not dark";
        // With 93 points, the line must take more than 37 of them but fewer than 83.
        EXPECT_GT(line->second, int(side.size()) * 4 / 10);
        EXPECT_LT(line->second, int(side.size()) * 9 / 10) << "the line has no gaps";
    }

    // The shadow lies just beyond the line to the right and below, and is lighter than the
    // background next to it.
    for (const QPoint &point : {QPoint(ring.right() + 2, 80), QPoint(60, ring.bottom() + 2)}) {
        // The points are (105, 80) and (60, 125). Each is compared with the pixel 8 to the right
        // and 8 below, which must be at least 40 grey levels darker.
        const QRgb shadow = image.pixel(point);
        EXPECT_GT(qGray(shadow), 170) << point.x() << "," << point.y();
        EXPECT_LT(std::abs(qRed(shadow) - qBlue(shadow)), 40);
        EXPECT_GT(qGray(shadow), qGray(image.pixel(point + QPoint(8, 8))) + 40);
    }
}

// Rows 1 to 31 and columns 1 to 298 inside the border must all match (1, 1), except where the
// ring's top edge at y 31, x 11 to 103, crosses the band.
TEST_P(BackgroundPicture, HeaderBandIsPlainAndDarkerThanTheBody)
{
    const QRgb band = image.pixel(1, 1);
    const QRect ring = AvatarSquare.adjusted(-1, -1, 1, 1);
    for (int y = 1; y <= 31; ++y) {
        for (int x = 1; x <= 298; ++x) {
            if (y == ring.top() && x >= ring.left() && x <= ring.right())
                continue;
            ASSERT_EQ(image.pixel(x, y), band) << "at " << x << "," << y;
        }
    }
    const MeanColour body = meanOver(image, TextArea);
    EXPECT_LT(relativeLuminance(band),
        relativeLuminance(qRgb(int(body.red), int(body.green), int(body.blue))));
}

// After sorting, the 5th percentile and the median must reach 3.0 and 4.5. The text area's 19046
// pixels put these at indices 952 and 9523.
TEST_P(BackgroundPicture, WhiteTextStaysReadableOverTheBody)
{
    std::vector<double> contrasts;
    for (int y = TextArea.top(); y <= TextArea.bottom(); ++y) {
        for (int x = TextArea.left(); x <= TextArea.right(); ++x)
            contrasts.push_back(contrastWithWhite(image.pixel(x, y)));
    }
    std::sort(contrasts.begin(), contrasts.end());
    EXPECT_GE(contrasts[contrasts.size() / 20], 3.0) << "too many light pixels under the text";
    EXPECT_GE(contrasts[contrasts.size() / 2], 4.5) << "the body is too light for white text";
}

// Counts distinct colours to the right of the avatar square, over x 104 to 298 and y 32 to 138.
TEST_P(BackgroundPicture, HasSmoothGradientsInItsOwnColour)
{
    std::set<QRgb> colours;
    for (int y = 32; y < 139; ++y) {
        for (int x = 104; x < 299; ++x)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 150u) << "the sweeps would show bands";

    const MeanColour mean = meanOver(image, TextArea);
    switch (GetParam().hue) {
    case Hue::Blue:
        EXPECT_GT(mean.blue, mean.green + 40);
        EXPECT_GT(mean.green, mean.red + 20);
        break;
    case Hue::Teal:
        EXPECT_GT(mean.green, mean.red + 60);
        EXPECT_GT(mean.blue, mean.red + 60);
        EXPECT_LT(std::abs(mean.green - mean.blue), 25);
        break;
    case Hue::Purple:
        EXPECT_GT(mean.red, mean.green + 30);
        EXPECT_GT(mean.blue, mean.red + 20);
        break;
    // The night sky must be dark blue on average, have a near-white pixel in the upper right, and
    // have more than 150 strongly red pixels.
    case Hue::NightSky: {
        EXPECT_GT(mean.blue, mean.red + 25);
        EXPECT_LT(qGray(qRgb(int(mean.red), int(mean.green), int(mean.blue))), 80);
        int brightest = 0;
        for (int y = 32; y < 80; ++y) {
            for (int x = 220; x < 299; ++x)
                brightest = std::max(brightest, qGray(image.pixel(x, y)));
        }
        EXPECT_GT(brightest, 235) << "no bright light at the upper right";
        int pink = 0;
        for (int y = 32; y < 139; ++y) {
            for (int x = 104; x < 299; ++x) {
                const QRgb p = image.pixel(x, y);
                pink += qRed(p) > qBlue(p) && qRed(p) > qGreen(p) + 50;
            }
        }
        EXPECT_GT(pink, 150) << "no pink streaks";
        break;
    }
    }
}

// The file names are UTF-8 literals, which SetUp decodes with QString::fromUtf8.
INSTANTIATE_TEST_SUITE_P(Templates, BackgroundPicture,
    ::testing::Values(BackgroundCase {"模版背景1.gif", Hue::Blue},
        BackgroundCase {"模版背景2.gif", Hue::Teal}, BackgroundCase {"模版背景3.gif", Hue::Purple},
        BackgroundCase {"模版背景4.gif", Hue::NightSky}));

constexpr int AvatarFrames = 5;
// A raster index treated as see-through when composing frames; each frame's control block must
// name it too.
constexpr int TransparentIndex = 255;

class DefaultAvatar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bytes = committed(QStringLiteral("默认头像.gif"));
        ASSERT_FALSE(bytes.isEmpty());
        gif = slurp(bytes);
        ASSERT_TRUE(gif);
        ASSERT_EQ(gif->file->ImageCount, AvatarFrames);
    }

    // What a viewer shows at each frame: transparent pixels keep what the earlier frames left.
    std::vector<QImage> composedFrames() const
    {
        const GifFileType *file = gif->file.get();
        std::vector<QImage> frames;
        QImage canvas(file->SWidth, file->SHeight, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        for (int frame = 0; frame < file->ImageCount; ++frame) {
            const GifByteType *raster = file->SavedImages[frame].RasterBits;
            for (int y = 0; y < canvas.height(); ++y) {
                for (int x = 0; x < canvas.width(); ++x) {
                    const int index = raster[y * canvas.width() + x];
                    if (index != TransparentIndex)
                        canvas.setPixel(x, y, colourOf(file, index));
                }
            }
            frames.push_back(canvas);
        }
        return frames;
    }

    QByteArray bytes;
    std::unique_ptr<Gif> gif;
};

// In a GIF, delays are in hundredths of a second, so each of the five frames shows for a tenth of
// a second.
TEST_F(DefaultAvatar, IsALoopingFiveFrameAnimation)
{
    GifFileType *file = gif->file.get();
    expectPlainFullScreenGif(bytes, file, 136, 136);
    for (int frame = 0; frame < AvatarFrames; ++frame) {
        const auto control = controlOf(file, frame);
        ASSERT_TRUE(control) << "frame " << frame;
        EXPECT_EQ(control->DelayTime, 10);
        EXPECT_EQ(control->DisposalMode, DISPOSE_DO_NOT);
        EXPECT_EQ(control->TransparentColor, TransparentIndex);
    }

    // giflib hands the application extension over as its identifier block and then the
    // sub-block holding the loop count.
    const SavedImage &first = file->SavedImages[0];
    bool loopsForever = false;
    // Looks at each block and the one after it as a pair: the NETSCAPE2.0 identifier, then a
    // sub-block of 1 followed by a little-endian loop count, where a count of 0 means forever.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock &id = first.ExtensionBlocks[i];
        const ExtensionBlock &data = first.ExtensionBlocks[i + 1];
        if (id.Function == APPLICATION_EXT_FUNC_CODE && id.ByteCount == 11
            && std::string(reinterpret_cast<const char *>(id.Bytes), 11) == "NETSCAPE2.0") {
            ASSERT_EQ(data.ByteCount, 3);
            loopsForever = data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
        }
    }
    EXPECT_TRUE(loopsForever);
}

TEST_F(DefaultAvatar, FirstFrameIsOpaqueAndEveryFrameMoves)
{
    const GifFileType *file = gif->file.get();
    const GifByteType *first = file->SavedImages[0].RasterBits;
    // Frame 0 may not use the transparent index, so the black start of the canvas never shows.
    EXPECT_EQ(std::count(first, first + 136 * 136, GifByteType(TransparentIndex)), 0);

    const std::vector<QImage> frames = composedFrames();
    // The last frame is compared with the first, since the animation loops. Each pair must differ
    // in more than 369 of the 18496 pixels.
    for (int frame = 0; frame < AvatarFrames; ++frame) {
        const QImage &current = frames[std::size_t(frame)];
        const QImage &next = frames[std::size_t((frame + 1) % AvatarFrames)];
        int changed = 0;
        for (int y = 0; y < 136; ++y) {
            for (int x = 0; x < 136; ++x)
                changed += current.pixel(x, y) != next.pixel(x, y);
        }
        EXPECT_GT(changed, 136 * 136 / 50) << "frame " << frame << " to the next barely moves";
    }
}

TEST_F(DefaultAvatar, StandsOnSoftPastelSquares)
{
    // The corners are background in every phase; they must be light, soft colours, and more
    // than one of them, so the squares show.
    std::set<QRgb> backgroundColours;
    for (const QImage &frame : composedFrames()) {
        // These six points are sampled in every composed frame. Each must have its lowest channel
        // at 180 or above and its channels within 70 of each other.
        for (const QPoint &corner : {QPoint(2, 2), QPoint(20, 2), QPoint(133, 2), QPoint(2, 133),
                 QPoint(133, 133), QPoint(116, 133)}) {
            const QRgb pixel = frame.pixel(corner);
            const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            EXPECT_GE(low, 180);
            EXPECT_LE(high - low, 70);
            backgroundColours.insert(pixel);
        }
    }
    EXPECT_GE(backgroundColours.size(), 3u);
}

// Qt's reader must agree with the giflib composition exactly after conversion to RGB32, and
// loopCount() of -1 means it loops forever.
TEST_F(DefaultAvatar, QtShowsTheSameFramesAsGiflib)
{
    QImageReader reader(
        QDir(buildPath("NAMECARD_PICTURES_DIR")).filePath(QStringLiteral("默认头像.gif")));
    ASSERT_TRUE(reader.canRead());
    EXPECT_EQ(reader.imageCount(), AvatarFrames);
    EXPECT_EQ(reader.loopCount(), -1);
    const std::vector<QImage> expected = composedFrames();
    for (int frame = 0; frame < AvatarFrames; ++frame) {
        QImage shown;
        ASSERT_TRUE(reader.read(&shown)) << "frame " << frame;
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected[std::size_t(frame)])
            << "frame " << frame;
    }
}

// The layout is a 6-byte header and a 16-byte directory entry, so the bitmap header sits at 22.
// After its 40 bytes, the 16-colour palette of 64 bytes starts at 62. Then come 32 rows of 16
// index bytes at 126 and 32 rows of 4 mask bytes at 638, ending at 766, which is why the image
// takes 744 bytes.
TEST(WindowIcon, IsOneSixteenColourImageWithAMask)
{
    const QByteArray bytes = committed(QStringLiteral("窗口图标.ico"));
    ASSERT_EQ(bytes.size(), 766);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    auto u16 = [&](int at) {
        return qFromLittleEndian<quint16>(data + at);
    };
    auto u32 = [&](int at) {
        return qFromLittleEndian<quint32>(data + at);
    };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1) << "not an icon";
    EXPECT_EQ(u16(4), 1) << "image count";
    EXPECT_EQ(data[6], 32);
    EXPECT_EQ(data[7], 32);
    EXPECT_EQ(data[8], 16);
    EXPECT_EQ(u16(12), 4) << "bits per pixel in the directory";
    EXPECT_EQ(u32(14), 744u);
    EXPECT_EQ(u32(18), 22u);
    EXPECT_EQ(u32(22), 40u);
    EXPECT_EQ(u32(26), 32u);
    EXPECT_EQ(u32(30), 64u) << "height counts colour and mask rows";
    EXPECT_EQ(u16(36), 4);
    EXPECT_EQ(u32(38), 0u) << "compressed";

    // Masked pixels must carry black so they leave the screen untouched.
    constexpr int Palette = 62, Colours = Palette + 64, Mask = Colours + 512;
    std::set<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette.insert(
            qRgb(data[Palette + 4 * i + 2], data[Palette + 4 * i + 1], data[Palette + 4 * i]));
    int masked = 0;
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 32; ++x) {
            // Mask bits run from the top bit down, and the left pixel of each index byte is its
            // high nibble.
            const bool transparent = (data[Mask + row * 4 + x / 8] >> (7 - x % 8)) & 1;
            const int index = (data[Colours + row * 16 + x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xf;
            if (transparent) {
                ++masked;
                // Palette entries are stored as blue, green, red, then a spare byte, so all three
                // colour bytes must be zero.
                EXPECT_EQ(data[Palette + 4 * index] | data[Palette + 4 * index + 1]
                        | data[Palette + 4 * index + 2],
                    0);
            }
        }
    }
    EXPECT_GT(masked, 32 * 4) << "the card should stand free of a background";
    EXPECT_LT(masked, 32 * 32 / 2);

    QImage icon;
    ASSERT_TRUE(icon.loadFromData(bytes, "ICO"));
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // When decoded by Qt, the corner must be transparent and the centre opaque. Each opaque pixel
    // must be one of the file's palette colours, and at least five distinct ones must be used.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
    std::set<QRgb> used;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            EXPECT_TRUE(palette.contains(pixel | 0xff000000u));
            used.insert(pixel);
        }
    }
    EXPECT_GE(used.size(), 5u);
}

TEST(CheckerTile, IsASmallBaselineJpegOfFourExactSquares)
{
    const QByteArray bytes = committed(QStringLiteral("棋盘底图.jpg"));
    // FFD8 starts every JPEG. FFC0 marks a baseline frame and FFC2 a progressive one.
    ASSERT_TRUE(bytes.startsWith("\xff\xd8"));
    EXPECT_LT(bytes.size(), 2048);
    EXPECT_TRUE(bytes.contains("\xff\xc0")) << "no baseline frame header";
    EXPECT_FALSE(bytes.contains("\xff\xc2")) << "progressive";

    QImage tile;
    ASSERT_TRUE(tile.loadFromData(bytes, "JPG"));
    ASSERT_EQ(tile.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The top-left and bottom-right 8x8 quarters are white; the other two are 223, to
            // within one level per channel.
            const int expected = (x < 8) == (y < 8) ? 255 : 223;
            const QRgb pixel = tile.pixel(x, y);
            for (const int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)})
                ASSERT_LE(std::abs(channel - expected), 1) << "at " << x << "," << y;
        }
    }
}

TEST(PictureGenerator, RemakesTheCommittedFilesExactly)
{
    // Hands the generator's build path, the pictures directory, an empty string and AllPictures to
    // expectGeneratorRemakes.
    expectGeneratorRemakes(buildPath("NAMECARD_MAKE_PICTURES"),
        QDir(buildPath("NAMECARD_PICTURES_DIR")), QString(), AllPictures);
}

} // namespace

int main(int argc, char **argv)
{
    // Image format plugins (ICO, JPEG) are found through the application's library paths.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
