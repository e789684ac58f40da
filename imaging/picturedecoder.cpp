#include "picturedecoder.h"

#include "jpegheader.h"
#include "pngreader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace imaging {

namespace {

enum class Kind { Gif, Jpeg, Png, Bmp };

std::optional<Kind> kindOf(const QByteArray &bytes)
{
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return Kind::Gif;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return Kind::Jpeg;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return Kind::Png;
    if (bytes.startsWith("BM"))
        return Kind::Bmp;
    return std::nullopt;
}

const char *qtFormat(Kind kind)
{
    switch (kind) {
    case Kind::Gif:
        return "gif";
    case Kind::Jpeg:
        return "jpeg";
    case Kind::Png:
        return "png";
    case Kind::Bmp:
        return "bmp";
    }
    return "";
}

// Hands the decoder the bytes and stops giving any once the time is up. The decoders ask for
// small pieces (a few KB, or one PNG chunk) as they go, so one that spends its time on reading
// more input is stopped soon after the deadline. Reads are never cut short: Qt's PNG reader
// loses data on a short read. The deadline passing is remembered, so a decode that ended early
// is not taken for a success.
class DeadlineDevice final : public QIODevice
{
public:
    DeadlineDevice(const QByteArray &bytes, std::chrono::milliseconds limit)
        : m_bytes(bytes)
        , m_limitMs(limit.count())
    {
        m_clock.start();
        // Unbuffered: every read comes here, and pos() is where the decoder reads.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool expired() const { return m_expired || m_clock.elapsed() > m_limitMs; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_clock.elapsed() > m_limitMs) {
            m_expired = true;
            return -1;
        }
        const qint64 at = pos();
        const qint64 count = std::min(maxSize, m_bytes.size() - at);
        if (count <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + at, size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray &m_bytes;
    qint64 m_limitMs;
    QElapsedTimer m_clock;
    bool m_expired = false;
};

QSize gifScreenSize(const QByteArray &bytes)
{
    if (bytes.size() < 10)
        return {};
    return QSize(
        quint8(bytes[6]) | (quint8(bytes[7]) << 8), quint8(bytes[8]) | (quint8(bytes[9]) << 8));
}

struct Plan
{
    QSize declared;
    QSize scaledTo; // JPEG only: decoded at this size.
};

// Decides from the header alone whether the picture can be decoded within the budget.
std::optional<Plan> plan(
    Kind kind, const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget)
{
    Plan result;
    qint64 memory = bytes.size();
    const auto pixelsOf = [](QSize size) {
        return qint64(size.width()) * size.height();
    };

    switch (kind) {
    case Kind::Jpeg: {
        const std::optional<JpegHeader> header = readJpegHeader(bytes);
        if (!header || header->scans > budget.jpegScans)
            return std::nullopt;
        result.declared = QSize(header->width, header->height);
        // A progressive file, or one whose components come in scans of their own, is decoded
        // from coefficients kept for the whole image.
        if (header->progressive || header->scans > 1)
            memory += header->coefficientBlocks * 64 * qint64(sizeof(short));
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
        memory += decodedPixels * 4 * 2 + qint64(header->width) * header->components * 16;
        if (!drawnSize.isEmpty() && factor > 1.0)
            result.scaledTo = drawnSize;
        break;
    }
    case Kind::Png: {
        const std::optional<PngHeader> header = readPngHeader(bytes);
        if (!header)
            return std::nullopt;
        result.declared = QSize(header->width, header->height);
        // Before any arithmetic on it: a PNG may declare 2^31 × 2^31 pixels.
        if (pixelsOf(result.declared) > budget.pixels)
            return std::nullopt;
        // libpng decodes straight into the image, 4 bytes a pixel.
        memory += pixelsOf(result.declared) * 4;
        break;
    }
    case Kind::Gif: {
        // Qt's GIF reader draws every frame onto an image of the whole logical screen and keeps a
        // second one to restore from: a tiny file can declare a huge screen.
        QSize screen = gifScreenSize(bytes);
        if (screen.isEmpty()) {
            // No screen size: the reader takes the first frame's.
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            screen = QImageReader(&buffer, "gif").size();
        }
        result.declared = screen;
        if (pixelsOf(screen) > budget.pixels)
            return std::nullopt;
        memory += pixelsOf(screen) * 8;
        break;
    }
    case Kind::Bmp: {
        if (bytes.size() < 26)
            return std::nullopt;
        const auto le32 = [&](int at) {
            return qint32(quint32(quint8(bytes[at])) | (quint32(quint8(bytes[at + 1])) << 8)
                | (quint32(quint8(bytes[at + 2])) << 16) | (quint32(quint8(bytes[at + 3])) << 24));
        };
        const qint64 headerSize = le32(14);
        // The old OS/2 header has 16-bit sizes.
        const qint64 width
            = headerSize == 12 ? (quint8(bytes[18]) | (quint8(bytes[19]) << 8)) : le32(18);
        qint64 height
            = headerSize == 12 ? (quint8(bytes[20]) | (quint8(bytes[21]) << 8)) : le32(22);
        height = height == std::numeric_limits<qint32>::min() ? 0 : std::abs(height);
        if (width <= 0 || height <= 0 || width > 0xFFFFFF || height > 0xFFFFFF)
            return std::nullopt;
        result.declared = QSize(int(width), int(height));
        memory += pixelsOf(result.declared) * 5;
        break;
    }
    }
    if (result.declared.isEmpty() || pixelsOf(result.declared) > budget.pixels
        || memory > budget.memoryBytes)
        return std::nullopt;
    return result;
}

QImage readWithQt(Kind kind, const QByteArray &bytes, const Plan &plan, const DecodeBudget &budget)
{
    DeadlineDevice device(bytes, budget.time);
    QImageReader reader(&device, qtFormat(kind));
    reader.setDecideFormatFromContent(false);
    // Only the reader of that format: else Qt loads every image plugin there is until one takes it.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(std::max<qint64>(1, budget.memoryBytes >> 20)));
    // Phone photos store their orientation apart from the pixels; show them upright.
    reader.setAutoTransform(true);
    if (plan.scaledTo.isValid()) {
        QSize size = plan.scaledTo;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        reader.setScaledSize(size);
    }
    QImage image = reader.read();
    if (device.expired())
        return {};
    return image;
}

} // namespace

QImage decodePicture(const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget)
{
    const std::optional<Kind> kind = kindOf(bytes);
    if (!kind)
        return {};
    const std::optional<Plan> decodePlan = plan(*kind, bytes, drawnSize, budget);
    if (!decodePlan)
        return {};
    QImage image = *kind == Kind::Png ? decodePng(bytes, budget.time)
                                      : readWithQt(*kind, bytes, *decodePlan, budget);
    if (image.isNull())
        return {};
    // In place for the usual 32-bit formats: no second full-size copy.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace imaging
