#include "pictureplan.h"

#include "bmpreader.h"
#include "bytereader.h"
#include "formatdecoders.h"
#include "jpegheader.h"
#include "pictureformats.h"
#include "pngreader.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace imaging {

namespace {

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Bytes for a picture of this size at so many bytes a pixel, saturating: a header may declare
// 2^31 × 2^31 pixels.
qint64 bytesFor(QSize size, int bytesPerPixel)
{
    const qint64 pixels = pixelsOf(size);
    return pixels > std::numeric_limits<qint64>::max() / bytesPerPixel
        ? std::numeric_limits<qint64>::max()
        : pixels * bytesPerPixel;
}

// Header planners, one a format: each reads the declared size and what decoding will take, or
// nothing when the header is broken. The budget is checked once for all of them, except where
// a declared size must be checked before any arithmetic on it.

std::optional<DecodePlan> planJpeg(
    const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget)
{
    const std::optional<JpegHeader> header = readJpegHeader(bytes);
    if (!header)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = QSize(header->width, header->height);
    plan.incomplete = !header->complete;
    // Repeated scans are each a pass over the image: too many is too much work, not damage.
    if (header->scans > budget.jpegScans) {
        plan.memoryBytes = std::numeric_limits<qint64>::max();
        return plan;
    }
    // A progressive file, or one whose components come in scans of their own, is decoded from
    // coefficients kept for the whole image.
    if (header->progressive || header->scans > 1)
        plan.memoryBytes += header->coefficientBlocks * 64 * qint64(sizeof(short));
    // libjpeg scales by n/8 while decoding; what it gives is then scaled to the drawn size.
    const double factor = drawnSize.isEmpty()
        ? 1.0
        : std::max(1.0,
            std::min(double(header->width) / std::max(drawnSize.width(), drawnSize.height()),
                double(header->height) / std::max(drawnSize.width(), drawnSize.height())));
    const int eighths = std::clamp(int(std::ceil(8.0 / factor)), 1, 8);
    const qint64 decodedPixels = qint64(std::ceil(header->width * eighths / 8.0))
        * qint64(std::ceil(header->height * eighths / 8.0));
    // The decoded image, the copy the reader scales or turns it into, and a row buffer.
    plan.memoryBytes += decodedPixels * 4 * 2 + qint64(header->width) * header->components * 16;
    if (!drawnSize.isEmpty() && factor > 1.0)
        plan.scaledTo = drawnSize;
    return plan;
}

std::optional<DecodePlan> planPng(const QByteArray &bytes, QSize drawnSize, const DecodeBudget &)
{
    const std::optional<PngHeader> header = readPngHeader(bytes);
    if (!header)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = QSize(header->width, header->height);
    if (header->interlaced || drawnSize.isEmpty()) {
        // libpng decodes straight into the image, 4 bytes a pixel.
        plan.memoryBytes = bytesFor(plan.declared, 4);
    } else {
        // Row by row: a row, the reducer's sums and the reduced picture.
        plan.memoryBytes
            = qint64(header->width) * 4 * 6 + bytesFor(drawnSize.boundedTo(plan.declared) * 2, 4);
    }
    return plan;
}

std::optional<DecodePlan> planGif(const QByteArray &bytes, QSize, const DecodeBudget &)
{
    // Qt's GIF reader draws every frame onto an image of the whole logical screen and keeps a
    // second one to restore from: a tiny file can declare a huge screen.
    QSize screen = gifScreen(bytes);
    if (screen.isEmpty()) {
        // No screen size: the reader takes the first frame's.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        screen = QImageReader(&buffer, "gif").size();
    }
    if (screen.isEmpty())
        return std::nullopt;
    DecodePlan plan;
    plan.declared = screen;
    // The screen's image, and the store a frame that restores what was under it keeps.
    plan.memoryBytes = bytesFor(screen, 6);
    return plan;
}

std::optional<DecodePlan> planBmp(const QByteArray &bytes, QSize drawnSize, const DecodeBudget &)
{
    const ByteReader header(bytes);
    if (!header.has(0, 26))
        return std::nullopt;
    const qint64 headerSize = header.le32(14);
    // The old OS/2 header has 16-bit sizes. Each is signed on its own: a conditional of the
    // unsigned 16-bit read and the signed 32-bit one would be unsigned, and a top-down picture's
    // negative height would come out huge.
    const qint64 width
        = headerSize == 12 ? qint64(header.le16(18)) : qint64(qint32(header.le32(18)));
    qint64 height = headerSize == 12 ? qint64(header.le16(20)) : qint64(qint32(header.le32(22)));
    height = height == std::numeric_limits<qint32>::min() ? 0 : std::abs(height);
    if (width <= 0 || height <= 0 || width > 0xFFFFFF || height > 0xFFFFFF)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = QSize(int(width), int(height));
    if (readPlainBmp(bytes) && !drawnSize.isEmpty()) {
        // Read row by row from the file's bytes: a row and the reduced picture.
        plan.memoryBytes
            = qint64(width) * 4 * 6 + bytesFor(drawnSize.boundedTo(plan.declared) * 2, 4);
    } else {
        // Qt's reader: the image, and a converted copy of small depths.
        plan.memoryBytes = bytesFor(plan.declared, 5);
    }
    return plan;
}

std::optional<DecodePlan> planWebp(const QByteArray &bytes, QSize drawnSize, const DecodeBudget &)
{
    const std::optional<WebpHeader> header = formatDecoders()->readWebpHeader(bytes);
    if (!header)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = header->size;
    // Scaled down while decoding, never up: the final stretch does that.
    plan.scaledTo = drawnSize.isEmpty() ? header->size : drawnSize.boundedTo(header->size);
    plan.memoryBytes = bytesFor(plan.scaledTo, 4);
    if (header->animated) {
        // Each frame is drawn onto a whole canvas, kept next to the one before.
        plan.memoryBytes += bytesFor(header->size, 8);
    } else if (header->lossless) {
        // Decoded whole, 4 bytes a pixel, before it is scaled.
        plan.memoryBytes += bytesFor(header->size, 4);
    } else {
        // A few rows of each plane for the scaler.
        plan.memoryBytes += qint64(header->size.width()) * 64;
    }
    return plan;
}

std::optional<DecodePlan> planHeif(const QByteArray &bytes, QSize, const DecodeBudget &)
{
    const std::optional<HeifHeader> header = formatDecoders()->readHeifHeader(bytes);
    if (!header)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = header->size;
    // The decoder's planes (up to 3 bytes a pixel at full chroma) and the RGB or RGBA picture
    // made from them, which the reducer reads row by row.
    plan.memoryBytes = bytesFor(header->size, header->alpha ? 8 : 6);
    return plan;
}

std::optional<DecodePlan> planTiff(const QByteArray &bytes, QSize drawnSize, const DecodeBudget &)
{
    const std::optional<TiffHeader> header = formatDecoders()->readTiffHeader(bytes);
    if (!header)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = header->size;
    // libtiff's strip or tile, one band of RGBA rows, and the reduced picture.
    const QSize output = drawnSize.isEmpty() ? header->size : drawnSize.boundedTo(header->size) * 2;
    plan.memoryBytes = header->bufferBytes + qint64(header->size.width()) * header->bandRows * 4
        + bytesFor(output, 4);
    return plan;
}

// An SVG document's tree is several times its text.
constexpr int SvgTreeFactor = 16;

std::optional<DecodePlan> planSvg(const QByteArray &bytes, QSize drawnSize, const DecodeBudget &)
{
    bool tooLarge = false;
    const std::optional<QByteArray> text = svgText(bytes, SvgTextLimit, &tooLarge);
    DecodePlan plan;
    plan.declared = drawnSize.isEmpty() ? QSize(2048, 2048) : drawnSize;
    if (!text && !tooLarge)
        return std::nullopt;
    if (!text) {
        plan.memoryBytes = std::numeric_limits<qint64>::max();
        return plan;
    }
    plan.memoryBytes = text->size() * SvgTreeFactor + bytesFor(plan.declared, 4);
    return plan;
}

std::optional<DecodePlan> planIco(const QByteArray &bytes, QSize, const DecodeBudget &)
{
    // A directory of entries, 16 bytes each after a 6-byte header; a size byte of 0 is 256.
    const ByteReader header(bytes);
    const int count = int(header.le16(4));
    if (count == 0 || !header.has(6, qsizetype(count) * 16))
        return std::nullopt;
    DecodePlan plan;
    qint64 bestPixels = -1;
    int bestDepth = -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 16;
        QSize size(header.u8(at) == 0 ? 256 : int(header.u8(at)),
            header.u8(at + 1) == 0 ? 256 : int(header.u8(at + 1)));
        // An entry may be a whole PNG, whose own header tells its true size.
        const qsizetype offset = header.le32(at + 12);
        if (offset > 0 && offset < bytes.size()) {
            const QByteArray lead = bytes.mid(offset, 33);
            if (const std::optional<PngHeader> png = readPngHeader(lead))
                size = QSize(png->width, png->height);
        }
        // A cursor keeps its hot spot where an icon keeps its depth.
        const int depth = header.le16(2) == 1 ? int(header.le16(at + 6)) : 0;
        const qint64 pixels = pixelsOf(size);
        if (pixels > bestPixels || (pixels == bestPixels && depth > bestDepth)) {
            bestPixels = pixels;
            bestDepth = depth;
            plan.entry = i;
            plan.declared = size;
        }
    }
    // The entry decoded, and the reader's converted copy.
    plan.memoryBytes = bytesFor(plan.declared, 8);
    return plan;
}

bool isGif(const QByteArray &bytes)
{
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

bool isBmp(const QByteArray &bytes)
{
    return bytes.startsWith("BM");
}

bool isIco(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArray("\0\0\1\0", 4))
        || bytes.startsWith(QByteArray("\0\0\2\0", 4));
}

// Known from the bytes in this order: the SVG test, which looks for a first element in text,
// comes after every binary signature.
const std::array<PictureFormat, 9> Formats {{
    {PictureKind::Bmp, isBmp, planBmp, "bmp", {"bmp", "dib"}},
    {PictureKind::Jpeg, isJpeg, planJpeg, "jpeg", {"jpg", "jpeg", "jpe", "jfif"}},
    {PictureKind::Gif, isGif, planGif, "gif", {"gif"}},
    {PictureKind::Png, isPng, planPng, nullptr, {"png"}},
    {PictureKind::Webp, isWebp, planWebp, nullptr, {"webp"}, true},
    {PictureKind::Heif, isHeif, planHeif, nullptr, {"avif", "heic", "heif"}, true},
    {PictureKind::Tiff, isTiff, planTiff, nullptr, {"tif", "tiff"}, true},
    {PictureKind::Ico, isIco, planIco, "ico", {"ico", "cur"}},
    {PictureKind::Svg, isSvg, planSvg, nullptr, {"svg", "svgz"}, true},
}};

} // namespace

const std::array<PictureFormat, 9> &pictureFormats()
{
    return Formats;
}

const PictureFormat &pictureFormat(PictureKind kind)
{
    const auto found = std::find_if(Formats.begin(), Formats.end(),
        [kind](const PictureFormat &format) { return format.kind == kind; });
    Q_ASSERT(found != Formats.end());
    return *found;
}

bool isDecodedApart(PictureKind kind)
{
    return pictureFormat(kind).decodedApart;
}

QSize gifScreen(const QByteArray &bytes)
{
    if (bytes.size() < 10 || !isGif(bytes))
        return {};
    const ByteReader header(bytes);
    return QSize(int(header.le16(6)), int(header.le16(8)));
}

std::optional<PictureKind> kindOf(const QByteArray &bytes)
{
    for (const PictureFormat &format : Formats) {
        if (format.matches(bytes))
            return format.kind;
    }
    return std::nullopt;
}

std::optional<DecodePlan> planDecode(PictureKind kind, const QByteArray &bytes, QSize drawnSize,
    const DecodeBudget &budget, DecodeProblem *problem)
{
    const auto refuse = [&](DecodeProblem why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // Only where their decoders are installed (in the decoding helper).
    if (isDecodedApart(kind) && !formatDecoders())
        return refuse(DecodeProblem::Unsupported);
    std::optional<DecodePlan> plan = pictureFormat(kind).plan(bytes, drawnSize, budget);
    if (!plan || plan->declared.isEmpty())
        return refuse(DecodeProblem::Damaged);
    plan->kind = kind;
    // Sizes are checked before the memory sum, which a declared 2^31 × 2^31 would overflow.
    if (pixelsOf(plan->declared) > budget.pixels || plan->memoryBytes > budget.memoryBytes
        || plan->memoryBytes + bytes.size() > budget.memoryBytes)
        return refuse(DecodeProblem::TooLarge);
    return plan;
}

} // namespace imaging
