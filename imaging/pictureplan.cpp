#include "pictureplan.h"

#include "bytereader.h"
#include "jpegheader.h"
#include "pngreader.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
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

std::optional<DecodePlan> planPng(const QByteArray &bytes, QSize, const DecodeBudget &)
{
    const std::optional<PngHeader> header = readPngHeader(bytes);
    if (!header)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = QSize(header->width, header->height);
    // libpng decodes straight into the image, 4 bytes a pixel.
    plan.memoryBytes = bytesFor(plan.declared, 4);
    return plan;
}

std::optional<DecodePlan> planGif(const QByteArray &bytes, QSize, const DecodeBudget &)
{
    // Qt's GIF reader draws every frame onto an image of the whole logical screen and keeps a
    // second one to restore from: a tiny file can declare a huge screen.
    const ByteReader header(bytes);
    QSize screen(int(header.le16(6)), int(header.le16(8)));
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
    plan.memoryBytes = bytesFor(screen, 8);
    return plan;
}

std::optional<DecodePlan> planBmp(const QByteArray &bytes, QSize, const DecodeBudget &)
{
    const ByteReader header(bytes);
    if (!header.has(0, 26))
        return std::nullopt;
    const qint64 headerSize = header.le32(14);
    // The old OS/2 header has 16-bit sizes.
    const qint64 width = headerSize == 12 ? header.le16(18) : qint32(header.le32(18));
    qint64 height = headerSize == 12 ? header.le16(20) : qint32(header.le32(22));
    height = height == std::numeric_limits<qint32>::min() ? 0 : std::abs(height);
    if (width <= 0 || height <= 0 || width > 0xFFFFFF || height > 0xFFFFFF)
        return std::nullopt;
    DecodePlan plan;
    plan.declared = QSize(int(width), int(height));
    plan.memoryBytes = bytesFor(plan.declared, 5);
    return plan;
}

} // namespace

std::optional<PictureKind> kindOf(const QByteArray &bytes)
{
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return PictureKind::Gif;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return PictureKind::Jpeg;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return PictureKind::Png;
    if (bytes.startsWith("BM"))
        return PictureKind::Bmp;
    return std::nullopt;
}

std::optional<DecodePlan> planDecode(PictureKind kind, const QByteArray &bytes, QSize drawnSize,
    const DecodeBudget &budget, DecodeProblem *problem)
{
    std::optional<DecodePlan> plan;
    switch (kind) {
    case PictureKind::Jpeg:
        plan = planJpeg(bytes, drawnSize, budget);
        break;
    case PictureKind::Png:
        plan = planPng(bytes, drawnSize, budget);
        break;
    case PictureKind::Gif:
        plan = planGif(bytes, drawnSize, budget);
        break;
    case PictureKind::Bmp:
        plan = planBmp(bytes, drawnSize, budget);
        break;
    }
    const auto refuse = [&](DecodeProblem why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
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
