// Pictures decode right and within their budgets: PNGs of every kind against an independent
// decoder, JPEGs decoded at the drawn size, every other format against the pixels it was made
// from, and the header checks that refuse a decode before it starts.

#include "avatarframes.h"
#include "imageframes.h"
#include "jpegheader.h"
#include "otherpicturefiles.h"
#include "picture.h"
#include "picturedecoder.h"
#include "picturefiles.h"
#include "testpictures.h"
#include "webpdecoder.h"

#include <QBuffer>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <png.h>
#include <stb/stb_image.h>
#include <tiffio.h>
#include <zlib.h>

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

TEST(RowDecoding, AtTheDrawnSizeLooksLikeTheWholePictureStretched)
{
    // PNG rows and uncompressed BMP rows are reduced as they come; an interlaced PNG and a
    // compressed BMP are decoded whole.
    QImage source(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 255 / 1200, y * 255 / 900, 160));
    for (const char *format : {"PNG", "BMP"}) {
        const QByteArray bytes = encoded(source, format);
        const QImage reference = imaging::decodePicture(bytes).scaled(
            90, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Picture drawn = imaging::loadPicture(bytes, QSize(90, 90));
        ASSERT_EQ(drawn.image().size(), QSize(90, 90)) << format;
        EXPECT_LE(largestDifference(drawn.image(), reference), 8) << format;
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

// A JPEG cut short is drawn as far as it was decoded, and said to be incomplete; one cut inside
// its header is no picture at all.
TEST(JpegDecoding, ACutFileGivesWhatWasDecodedAndSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool progressive : {false, true}) {
        const QByteArray whole = picturefiles::jpeg({256, 256, 3, progressive, 95});
        imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
        const QImage full = imaging::decodePicture(whole, {}, {}, &problem);
        ASSERT_EQ(full.size(), QSize(256, 256));
        EXPECT_EQ(problem, imaging::DecodeProblem::None);

        const QByteArray cut = whole.left(whole.size() * 3 / 5);
        const QImage part = imaging::decodePicture(cut, {}, {}, &problem);
        ASSERT_EQ(part.size(), QSize(256, 256)) << "progressive " << progressive;
        EXPECT_EQ(problem, imaging::DecodeProblem::Incomplete);
        // A baseline file's top rows are all there; a progressive one comes whole but coarse.
        const int rowsThere = progressive ? 0 : 64;
        EXPECT_EQ(part.copy(0, 0, 256, rowsThere), full.copy(0, 0, 256, rowsThere));
        EXPECT_LE(largestDifference(part.copy(0, 0, 256, 64), full.copy(0, 0, 256, 64)),
            progressive ? 48 : 0);

        // Read as an avatar file, at the drawn size: a picture, and the note.
        const QString path = dir.filePath(progressive ? "cut-progressive.jpg" : "cut.jpg");
        ASSERT_TRUE(picturefiles::writeFile(path, cut));
        const imaging::PictureFile file = imaging::readPictureFile(path, QSize(90, 90));
        ASSERT_EQ(file.picture.image().size(), QSize(90, 90));
        EXPECT_EQ(file.problem, imaging::PictureProblem::Incomplete);
        const QImage top = full.scaled(90, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(
            largestDifference(file.picture.image().copy(0, 0, 90, 20), top.copy(0, 0, 90, 20)), 48);
    }
    const QByteArray headerOnly = picturefiles::jpeg({256, 256, 3, false}).left(300);
    imaging::DecodeProblem problem = imaging::DecodeProblem::None;
    EXPECT_TRUE(imaging::decodePicture(headerOnly, {}, {}, &problem).isNull());
    EXPECT_EQ(problem, imaging::DecodeProblem::Damaged);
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
    EXPECT_TRUE(header->complete);
    EXPECT_FALSE(imaging::readJpegHeader(baseline.left(baseline.size() - 2))->complete);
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

    // Only the formats that are bounded are decoded at all, whatever Qt could read.
    const QByteArray ppm = encoded(plainPicture(QSize(8, 8), Qt::red), "PPM");
    ASSERT_FALSE(ppm.isEmpty());
    EXPECT_TRUE(imaging::decodePicture(ppm).isNull());
}

// Every other format the avatar is drawn from: each file is made with the format's own encoder
// from known pixels, which are the independent reference the decode is held against.
namespace {

// A picture with colour across, down, and a transparent corner where alpha is kept.
QImage sourcePicture(QSize size, bool alpha)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                qRgba(x * 255 / size.width(), y * 255 / size.height(), 160,
                    alpha && x < size.width() / 4 && y < size.height() / 4 ? 0 : 255));
    return image;
}

QByteArray gzipped(const QByteArray &text)
{
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// An icon of the given entries: each a PNG, or a 32-bit DIB when small.
QByteArray icoFile(const std::vector<QImage> &entries, bool cursor = false)
{
    std::vector<QByteArray> data;
    for (const QImage &entry : entries)
        data.push_back(encoded(entry));
    QByteArray file;
    const auto le16 = [&](int v) {
        file.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    };
    const auto le32 = [&](quint32 v) {
        le16(int(v & 0xFFFF));
        le16(int(v >> 16));
    };
    le16(0);
    le16(cursor ? 2 : 1);
    le16(int(entries.size()));
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        file.append(char(entries[i].width() >= 256 ? 0 : entries[i].width()));
        file.append(char(entries[i].height() >= 256 ? 0 : entries[i].height()));
        file.append('\0').append('\0');
        le16(1);
        le16(32);
        le32(quint32(data[i].size()));
        le32(offset);
        offset += quint32(data[i].size());
    }
    for (const QByteArray &bytes : data)
        file.append(bytes);
    return file;
}

// The largest difference in any channel, over opaque pixels and the alpha of all.
int largestDifferenceOpaque(const QImage &ours, const QImage &expected)
{
    int largest = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb p = ours.pixel(x, y), q = expected.pixel(x, y);
            largest = std::max(largest, std::abs(qAlpha(p) - qAlpha(q)));
            if (qAlpha(q) == 255)
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

struct FormatCase
{
    const char *name;
    std::function<QByteArray(const QImage &)> make;
    bool alpha;
    // Lossy formats round; lossless ones must match.
    int tolerance;
    // Made from the grey of the picture.
    bool grey = false;
};

std::vector<FormatCase> formatCases()
{
    using namespace std::placeholders;
    return {
        {"WebP lossless", [](const QImage &s) { return picturefiles::webp(s, true); }, true, 1},
        {"WebP lossy", [](const QImage &s) { return picturefiles::webp(s, false); }, false, 24},
        {"AVIF",
            [](const QImage &s) { return picturefiles::heif(s, picturefiles::HeifCodec::Av1); },
            false, 24},
        {"HEIC",
            [](const QImage &s) { return picturefiles::heif(s, picturefiles::HeifCodec::Hevc); },
            false, 24},
        {"TIFF RGB", [](const QImage &s) { return picturefiles::tiff(s, {s.size()}); }, false, 0},
        {"TIFF RGBA LZW",
            [](const QImage &s) {
                return picturefiles::tiff(s, {s.size(), 4, COMPRESSION_LZW});
            },
            true, 1},
        {"TIFF grey, one strip",
            [](const QImage &s) {
                return picturefiles::tiff(s, {s.size(), 1, COMPRESSION_NONE, s.height()});
            },
            false, 0, true},
        {"TIFF tiled, two pages",
            [](const QImage &s) {
                return picturefiles::tiff(s, {s.size(), 3, COMPRESSION_ADOBE_DEFLATE, 0, true, 2});
            },
            false, 0},
        {"ICO, the largest entry",
            [](const QImage &s) {
                return icoFile({s.scaled(16, 16), s, s.scaled(12, 12)});
            },
            true, 0},
        {"CUR", [](const QImage &s) { return icoFile({s}, true); }, true, 0},
    };
}

} // namespace

TEST(OtherFormats, DecodeToTheirPixels)
{
    for (const QSize size : {QSize(96, 72), QSize(37, 23)})
        for (const FormatCase &c : formatCases()) {
            QImage source = sourcePicture(size, c.alpha);
            if (c.grey) {
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x) {
                        const int grey = qGray(source.pixel(x, y));
                        source.setPixel(x, y, qRgb(grey, grey, grey));
                    }
            }
            const QByteArray bytes = c.make(source);
            if (bytes.isEmpty()) {
                // libheif may be built without an encoder; the decoder is tested where one is.
                std::cout << "no encoder here for " << c.name << "\n";
                continue;
            }
            imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
            const QImage ours = imaging::decodePicture(bytes, {}, {}, &problem);
            ASSERT_EQ(ours.size(), size) << c.name;
            EXPECT_EQ(problem, imaging::DecodeProblem::None) << c.name;
            const QImage expected = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            EXPECT_LE(largestDifferenceOpaque(ours, expected), c.tolerance)
                << c.name << " " << size.width();
            // At the drawn size, the picture stretched, as the whole picture stretched looks.
            const QImage drawn = imaging::loadPicture(bytes, QSize(30, 20)).image();
            ASSERT_EQ(drawn.size(), QSize(30, 20)) << c.name;
            const QImage reference
                = expected.scaled(30, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LE(largestDifferenceOpaque(drawn, reference), c.tolerance + 40) << c.name;
        }
}

TEST(OtherFormats, AnimatedWebpGivesItsFirstFrameAndEveryFrameForTheCard)
{
    std::vector<QImage> colours;
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})
        colours.push_back(plainPicture(QSize(40, 30), colour, QImage::Format_ARGB32));
    const QByteArray bytes = picturefiles::animatedWebp(colours, 120, {});
    const QImage first = imaging::decodePicture(bytes);
    ASSERT_EQ(first.size(), QSize(40, 30));
    EXPECT_EQ(first.pixel(20, 15), qRgb(255, 0, 0));
    const imaging::WebpFrames frames
        = imaging::readWebpFrames(bytes, QSize(9, 9), 100, 4096, 1 << 20);
    ASSERT_EQ(frames.frames.size(), 3u);
    EXPECT_EQ(frames.frames[1].pixel(4, 4), qRgb(0, 255, 0));
    EXPECT_EQ(frames.frames[2].pixel(4, 4), qRgb(0, 0, 255));
    EXPECT_EQ(frames.delaysMs, (std::vector<int> {120, 120, 120}));
    // The animated card takes them as it takes a GIF's, through the same frame budget.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const AvatarFrames card = readAvatarFrames(&device, QSize(9, 9));
    ASSERT_EQ(card.frames.size(), 3u);
    EXPECT_EQ(card.frames[2].pixel(4, 4), qRgb(0, 0, 255));
    EXPECT_EQ(card.delaysCentiseconds, (std::vector<int> {12, 12, 12}));
    // The frame budget stops the reading.
    EXPECT_EQ(imaging::readWebpFrames(bytes, QSize(9, 9), 2, 4096, 1 << 20).frames.size(), 2u);
    EXPECT_TRUE(imaging::readWebpFrames(bytes, QSize(9, 9), 100, 39, 1 << 20).frames.empty());
}

TEST(OtherFormats, SvgIsDrawnAtTheDrawnSizeWithNothingFromOutside)
{
    QTemporaryDir dir;
    QImage outside(8, 8, QImage::Format_RGB32);
    outside.fill(Qt::green);
    const QString outsidePath = dir.filePath("outside.png");
    ASSERT_TRUE(outside.save(outsidePath));
    const QByteArray svg = QStringLiteral(
        R"(<?xml version="1.0"?>
<!-- a comment first -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="20" height="10" viewBox="0 0 20 10">
  <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>
  <rect x="10" y="0" width="10" height="10" fill="#0000ff"/>
  <image x="0" y="0" width="20" height="10" xlink:href="file://%1"/>
  <image x="0" y="0" width="20" height="10" href="%1"/>
</svg>)")
                               .arg(outsidePath)
                               .toUtf8();
    // UTF-16 too, as some editors save it, with its byte-order mark.
    const QString text = QString::fromUtf8(svg);
    QStringEncoder littleEndian(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder bigEndian(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16le = littleEndian.encode(text);
    const QByteArray utf16be = bigEndian.encode(QString(text).replace(
        QStringLiteral("version=\"1.0\""), QStringLiteral("version=\"1.0\" encoding=\"UTF-16\"")));
    for (const QByteArray &bytes : {svg, gzipped(svg), utf16le, utf16be}) {
        const QImage drawn = imaging::decodePicture(bytes, QSize(90, 60));
        ASSERT_EQ(drawn.size(), QSize(90, 60));
        EXPECT_EQ(drawn.pixel(10, 30), qRgb(255, 0, 0));
        EXPECT_EQ(drawn.pixel(80, 30), qRgb(0, 0, 255));
        // At its own size when no size is asked for.
        EXPECT_EQ(imaging::decodePicture(bytes).size(), QSize(20, 10));
    }
    // A compressed document that inflates past the limit is refused as too large.
    imaging::DecodeProblem problem = imaging::DecodeProblem::None;
    const QByteArray bomb = gzipped(
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\">") + QByteArray(8 << 20, ' '));
    EXPECT_TRUE(imaging::decodePicture(bomb, QSize(90, 90), {}, &problem).isNull());
    EXPECT_EQ(problem, imaging::DecodeProblem::TooLarge);
}

TEST(OtherFormats, TheKindComesFromTheBytes)
{
    const QImage source = sourcePicture(QSize(20, 10), false);
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(picturefiles::writeFile(path, picturefiles::webp(source, true)));
    EXPECT_EQ(imaging::readPictureFile(path).picture.image().size(), QSize(20, 10));
    for (const QByteArray &notPicture :
        {QByteArray("hello"), QByteArray("RIFF\0\0\0\0WEBP", 12), QByteArray("<html></html>")}) {
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        EXPECT_TRUE(imaging::decodePicture(notPicture, {}, {}, &problem).isNull());
        EXPECT_NE(problem, imaging::DecodeProblem::None);
    }
}

// The header's own size, rewritten: what the budget is checked against, whatever is coded.
QByteArray withDeclaredSize(QByteArray bytes, QSize declared)
{
    const qsizetype at = bytes.indexOf("ispe");
    if (at < 0 || at + 16 > bytes.size())
        return {};
    const auto be32 = [&](qsizetype offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    be32(at + 8, quint32(declared.width()));
    be32(at + 12, quint32(declared.height()));
    return bytes;
}

// A file that declares a small picture and codes a large one is decoded in the helper, under
// its ceiling, and refused: the program never gets more than the small picture's budget.
TEST(OtherFormats, AHeifCodedLargerThanItsHeaderSaysIsRefused)
{
    QImage source(1024, 768, QImage::Format_RGB32);
    source.fill(Qt::darkGreen);
    for (const picturefiles::HeifCodec codec :
        {picturefiles::HeifCodec::Av1, picturefiles::HeifCodec::Hevc}) {
        const QByteArray honest = picturefiles::heif(source, codec);
        if (honest.isEmpty())
            continue;
        const QByteArray lying = withDeclaredSize(honest, QSize(64, 48));
        ASSERT_FALSE(lying.isEmpty());
        imaging::DecodeBudget budget;
        budget.memoryBytes = 64 * 48 * 4 + lying.size() + 4096;
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        EXPECT_TRUE(imaging::decodePicture(lying, {}, budget, &problem).isNull());
        EXPECT_NE(problem, imaging::DecodeProblem::None);
        EXPECT_TRUE(imaging::decodePicture(lying, QSize(32, 24), {}, &problem).isNull());
        EXPECT_EQ(problem, imaging::DecodeProblem::TooLarge);
        // Told honestly, the same picture draws.
        EXPECT_EQ(imaging::decodePicture(honest, QSize(32, 24)).size(), QSize(32, 24));
    }
}
