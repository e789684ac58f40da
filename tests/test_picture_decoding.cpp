// Pictures decode right and within their budgets: PNGs of every kind against an independent
// decoder, JPEGs decoded at the drawn size, and the header checks that refuse a decode before it
// starts.

#include "jpegheader.h"
#include "picture.h"
#include "picturedecoder.h"
#include "picturefiles.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <png.h>
#include <stb/stb_image.h>

namespace {

struct PngKind
{
    int colourType;
    int bitDepth;
};

// Every colour type with every bit depth that PNG allows for it.
constexpr PngKind PngKinds[] = {
    {PNG_COLOR_TYPE_GRAY, 1},
    {PNG_COLOR_TYPE_GRAY, 2},
    {PNG_COLOR_TYPE_GRAY, 4},
    {PNG_COLOR_TYPE_GRAY, 8},
    {PNG_COLOR_TYPE_GRAY, 16},
    {PNG_COLOR_TYPE_RGB, 8},
    {PNG_COLOR_TYPE_RGB, 16},
    {PNG_COLOR_TYPE_PALETTE, 1},
    {PNG_COLOR_TYPE_PALETTE, 2},
    {PNG_COLOR_TYPE_PALETTE, 4},
    {PNG_COLOR_TYPE_PALETTE, 8},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    {PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {PNG_COLOR_TYPE_RGB_ALPHA, 16},
};

struct PngCase
{
    PngKind kind;
    bool interlaced;
    bool transparentColour;
};

std::vector<PngCase> pngCases()
{
    std::vector<PngCase> cases;
    for (const PngKind &kind : PngKinds)
        for (bool interlaced : {false, true})
            for (bool transparent : {false, true}) {
                // A transparent colour is for kinds without an alpha channel.
                if (transparent && (kind.colourType & PNG_COLOR_MASK_ALPHA))
                    continue;
                cases.push_back({kind, interlaced, transparent});
            }
    return cases;
}

// Varied samples that hit the transparent colour (the one at (0, 0)) in several places.
int sample(const PngKind &kind, int x, int y, int channel)
{
    const int max = kind.bitDepth == 16 ? 0xFFFF : (1 << kind.bitDepth) - 1;
    if ((x + y) % 7 == 0)
        return max / 3 * (channel + 1) % (max + 1);
    const unsigned hash = unsigned(x * 7919 + y * 104729 + channel * 1299709) * 2654435761u;
    return int(hash >> 8) % (max + 1);
}

QImage decodedIndependently(const QByteArray &bytes)
{
    int width = 0, height = 0, channels = 0;
    stbi_uc *pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(bytes.constData()),
        int(bytes.size()), &width, &height, &channels, 4);
    if (!pixels)
        return {};
    const QImage image = QImage(pixels, width, height, width * 4, QImage::Format_RGBA8888)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    stbi_image_free(pixels);
    return image;
}

std::string nameOf(const PngCase &c)
{
    return "type " + std::to_string(c.kind.colourType) + ", " + std::to_string(c.kind.bitDepth)
        + " bits" + (c.interlaced ? ", interlaced" : "")
        + (c.transparentColour ? ", transparent colour" : "");
}

int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest
                = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

TEST(PngDecoding, EveryKindMatchesAnIndependentDecoder)
{
    for (const PngCase &c : pngCases()) {
        picturefiles::PngLayout layout;
        layout.colourType = c.kind.colourType;
        layout.bitDepth = c.kind.bitDepth;
        layout.interlaced = c.interlaced;
        layout.transparentColour = c.transparentColour;
        const auto samples = [&](int x, int y, int channel) {
            return sample(c.kind, x, y, channel);
        };
        const QByteArray bytes = picturefiles::png(layout, samples);
        // The reference decoder itself gets 16-bit interlaced files wrong; interlacing changes
        // no pixel, so the reference is always read from the file without it.
        layout.interlaced = false;
        const QImage expected = decodedIndependently(picturefiles::png(layout, samples));
        ASSERT_FALSE(expected.isNull()) << nameOf(c);
        const QImage ours = imaging::decodePicture(bytes);
        ASSERT_EQ(ours.size(), expected.size()) << nameOf(c);
        // 16-bit samples may round either way when they become 8-bit ones, and once more when
        // they are multiplied by a partial alpha.
        const int tolerance = c.kind.bitDepth < 16       ? 0
            : (c.kind.colourType & PNG_COLOR_MASK_ALPHA) ? 2
                                                         : 1;
        EXPECT_LE(largestDifference(ours, expected), tolerance) << nameOf(c);
        if (c.transparentColour && c.kind.colourType != PNG_COLOR_TYPE_PALETTE) {
            EXPECT_EQ(qAlpha(ours.pixel(0, 0)), 0) << nameOf(c);
        }
    }
}

TEST(JpegDecoding, AtTheDrawnSizeLooksLikeTheWholePictureStretched)
{
    for (int components : {1, 3, 4})
        for (bool progressive : {false, true}) {
            picturefiles::JpegLayout layout {1600, 1200, components, progressive};
            const QByteArray bytes = picturefiles::jpeg(layout);
            const QImage whole = imaging::decodePicture(bytes);
            ASSERT_EQ(whole.size(), QSize(1600, 1200));
            const QImage reference
                = whole.scaled(90, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const Picture drawn = imaging::loadPicture(bytes, QSize(90, 90));
            ASSERT_EQ(drawn.image().size(), QSize(90, 90));
            EXPECT_LE(largestDifference(drawn.image(), reference), 24)
                << components << " components, progressive " << progressive;
        }
}

TEST(JpegDecoding, PhotosAreTurnedUprightAtAnySize)
{
    // Left half red, right half blue; orientation 6 turns the picture a quarter clockwise, so
    // red comes on top.
    const auto halves = [](int x, int, int channel) {
        const bool left = x < 400;
        return channel == 0 ? (left ? 255 : 0) : channel == 2 ? (left ? 0 : 255) : 0;
    };
    const QByteArray bytes = picturefiles::jpeg({800, 200, 3, false, 95, 6}, halves);
    const QImage whole = imaging::decodePicture(bytes);
    ASSERT_EQ(whole.size(), QSize(200, 800));
    const QImage drawn = imaging::loadPicture(bytes, QSize(90, 60)).image();
    ASSERT_EQ(drawn.size(), QSize(90, 60));
    for (const QImage &image : {whole, drawn}) {
        EXPECT_GT(qRed(image.pixel(image.width() / 2, image.height() / 8)), 200);
        EXPECT_GT(qBlue(image.pixel(image.width() / 2, image.height() * 7 / 8)), 200);
    }
}

TEST(JpegHeader, TellsTheWorkOfADecodeWithoutDecoding)
{
    const QByteArray baseline = picturefiles::jpeg({1000, 600, 3, false});
    const std::optional<imaging::JpegHeader> header = imaging::readJpegHeader(baseline);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 1000);
    EXPECT_EQ(header->height, 600);
    EXPECT_FALSE(header->progressive);
    EXPECT_EQ(header->components, 3);
    EXPECT_EQ(header->scans, 1);
    // 4:2:0: luma in 8 × 8 blocks over 16 × 16 MCUs, each chroma one block an MCU.
    EXPECT_EQ(header->coefficientBlocks, 63 * 38 * 4 + 2 * 63 * 38);

    const QByteArray progressive = picturefiles::jpeg({1000, 600, 1, true});
    const auto repeated
        = imaging::readJpegHeader(picturefiles::withLastScanRepeated(progressive, 500));
    ASSERT_TRUE(repeated);
    EXPECT_TRUE(repeated->progressive);
    EXPECT_GT(repeated->scans, 500);

    for (const QByteArray &bad : {QByteArray(), QByteArray("\xFF\xD8"), baseline.left(20)})
        EXPECT_FALSE(imaging::readJpegHeader(bad));
}

TEST(DecodeBudget, APictureThatWouldPassItIsRefused)
{
    const QByteArray photo = picturefiles::jpeg({2000, 1500, 3, true});
    ASSERT_FALSE(imaging::decodePicture(photo).isNull());

    imaging::DecodeBudget tight;
    tight.memoryBytes = 4 << 20;
    EXPECT_TRUE(imaging::decodePicture(photo, {}, tight).isNull()) << "memory";
    tight = {};
    tight.pixels = 2000 * 1500 - 1;
    EXPECT_TRUE(imaging::decodePicture(photo, {}, tight).isNull()) << "pixels";
    tight = {};
    tight.time = std::chrono::milliseconds(0);
    EXPECT_TRUE(imaging::decodePicture(photo, {}, tight).isNull()) << "time";
    tight = {};
    tight.jpegScans = 5;
    EXPECT_TRUE(imaging::decodePicture(photo, {}, tight).isNull()) << "scans";

    // Sizes near the formats' limits are refused before any arithmetic could overflow.
    QByteArray png = picturefiles::png({}, [](int, int, int) { return 0; });
    png.replace(16, 8, QByteArray("\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF", 8));
    EXPECT_TRUE(imaging::decodePicture(png).isNull());
    QByteArray gif = picturefiles::gifWithScreen(65535, 65535);
    EXPECT_TRUE(imaging::decodePicture(gif).isNull());

    // Only the formats that are bounded are decoded at all.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    if (small.save(&buffer, "TIFF")) {
        EXPECT_TRUE(imaging::decodePicture(tiff).isNull());
    }
}
