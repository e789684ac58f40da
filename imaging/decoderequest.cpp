/*
 * Serialises requests and answers as little-endian QDataStream fields. A request is a header
 * padded to a fixed size, followed by the file's bytes. An answer is a mark, a problem and an
 * image count, then for each image its width, height, delay and raw premultiplied ARGB32 rows.
 * parseAnswer checks every count and length against the request before keeping any image, while
 * answerLimit and expectedAnswerSize bound and size the read beforehand.
 */
#include "decoderequest.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

constexpr quint32 RequestMark = 0x4E435051; // "NCPQ"
constexpr quint32 AnswerMark = 0x4E435041; // "NCPA"
// The answer header holds the mark, problem and count, and each frame header holds width, height
// and delay: three 4-byte fields each.
constexpr qint64 AnswerHeaderSize = 12;
constexpr qint64 FrameHeaderSize = 12;

qint64 imageBytes(QSize size)
{
    // The product is taken in qint64, since 65535 x 65535 x 4 bytes already overflows int.
    return qint64(size.width()) * size.height() * 4;
}

} // namespace

QByteArray encodeRequestHeader(const DecodeRequest &request)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // These fields take 76 bytes, and parseRequestHeader reads them back in exactly this order.
    out << RequestMark << quint32(request.kind) << qint32(request.size.width())
        << qint32(request.size.height()) << qint64(request.budget.memoryBytes)
        << qint64(request.budget.pixels) << qint64(request.budget.time.count())
        << qint32(request.budget.jpegScans) << qint32(request.maxFrames) << qint32(request.maxSide)
        << qint64(request.maxTotalPixels) << qint64(request.addressSpace)
        << qint64(request.bytes.size());
    Q_ASSERT(header.size() <= RequestHeaderSize);
    // Zero padding keeps every header exactly RequestHeaderSize bytes long, so the bytes that
    // follow always start at the same offset.
    header.resize(RequestHeaderSize, '\0');
    return header;
}

QByteArray encodeRequest(const DecodeRequest &request)
{
    return encodeRequestHeader(request) + request.bytes;
}

std::optional<DecodeRequest> parseRequestHeader(const QByteArray &header, qint64 *byteCount)
{
    if (header.size() != RequestHeaderSize)
        return std::nullopt;
    QDataStream in(header);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 mark = 0, kind = 0;
    qint32 width = 0, height = 0, scans = 0, maxFrames = 0, maxSide = 0;
    qint64 memory = 0, pixels = 0, time = 0, totalPixels = 0, addressSpace = 0, count = 0;
    in >> mark >> kind >> width >> height >> memory >> pixels >> time >> scans >> maxFrames
        >> maxSide >> totalPixels >> addressSpace >> count;
    if (in.status() != QDataStream::Ok || mark != RequestMark || count < 0 || addressSpace < 0)
        return std::nullopt;
    // Unknown kinds are refused, so the cast below only ever holds a listed value.
    if (kind != quint32(DecodeRequest::Kind::Picture)
        && kind != quint32(DecodeRequest::Kind::WebpFrames)
        && kind != quint32(DecodeRequest::Kind::Covering))
        return std::nullopt;
    DecodeRequest request;
    request.kind = DecodeRequest::Kind(kind);
    request.size = QSize(width, height);
    request.budget.memoryBytes = memory;
    request.budget.pixels = pixels;
    request.budget.time = std::chrono::milliseconds(time);
    request.budget.jpegScans = scans;
    request.maxFrames = maxFrames;
    request.maxSide = maxSide;
    request.maxTotalPixels = totalPixels;
    request.addressSpace = addressSpace;
    *byteCount = count;
    return request;
}

QByteArray encodeAnswer(const DecodeAnswer &answer)
{
    // Room for the whole answer at once.
    qint64 length = AnswerHeaderSize;
    for (const QImage &image : answer.images)
        length += FrameHeaderSize + imageBytes(image.size());
    QByteArray bytes;
    bytes.reserve(qsizetype(length));
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << AnswerMark << quint32(answer.problem) << quint32(answer.images.size());
    for (size_t i = 0; i < answer.images.size(); ++i) {
        // Converting first means every row is exactly width x 4 bytes, whatever format the image
        // came in.
        const QImage image = answer.images[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
        out << qint32(image.width()) << qint32(image.height())
            << qint32(i < answer.delaysMs.size() ? answer.delaysMs[i] : 0);
        for (int y = 0; y < image.height(); ++y)
            out.writeRawData(
                reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    }
    return bytes;
}

qint64 answerLimit(const DecodeRequest &request)
{
    // Each frame has the box's size. For example, 10 frames of 100x50 give 12 + 10 x (12 + 20000)
    // = 200132 bytes. A negative size counts as 0.
    if (request.kind == DecodeRequest::Kind::WebpFrames)
        return AnswerHeaderSize
            + qint64(std::max(request.maxFrames, 0))
            * (FrameHeaderSize + imageBytes(request.size.expandedTo(QSize(0, 0))));
    return AnswerHeaderSize + FrameHeaderSize + request.budget.memoryBytes;
}

qint64 expectedAnswerSize(const QByteArray &start)
{
    // The first frame's header must be present, which means 24 bytes.
    if (start.size() < AnswerHeaderSize + FrameHeaderSize)
        return -1;
    QDataStream in(start);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 mark = 0, problem = 0, count = 0;
    qint32 width = 0, height = 0;
    in >> mark >> problem >> count >> width >> height;
    // These caps keep the product below qint64's range even at their largest values.
    if (mark != AnswerMark || count > 0xFFFF || width <= 0 || height <= 0 || width > 0xFFFF
        || height > 0xFFFF)
        return -1;
    return AnswerHeaderSize + qint64(count) * (FrameHeaderSize + imageBytes(QSize(width, height)));
}

std::optional<DecodeAnswer> parseAnswer(const QByteArray &bytes, const DecodeRequest &request)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 mark = 0, problem = 0, count = 0;
    in >> mark >> problem >> count;
    if (in.status() != QDataStream::Ok || mark != AnswerMark
        || problem > quint32(DecodeProblem::Unsupported))
        return std::nullopt;
    const bool frames = request.kind == DecodeRequest::Kind::WebpFrames;
    // A non-frame answer carries at most one image.
    if (count > quint32(frames ? std::max(request.maxFrames, 0) : 1))
        return std::nullopt;
    DecodeAnswer answer;
    answer.problem = DecodeProblem(problem);
    qint64 left = bytes.size() - AnswerHeaderSize;
    for (quint32 i = 0; i < count; ++i) {
        qint32 width = 0, height = 0, delay = 0;
        in >> width >> height >> delay;
        left -= FrameHeaderSize;
        const QSize size(width, height);
        // The claimed size is checked against the bytes that remain before any image is allocated.
        if (in.status() != QDataStream::Ok || size.isEmpty() || width > 0xFFFF || height > 0xFFFF
            || imageBytes(size) > left)
            return std::nullopt;
        // A picture is never larger than its budget, a frame never other than its box.
        if (frames ? size != request.size : imageBytes(size) > request.budget.memoryBytes)
            return std::nullopt;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return std::nullopt;
        for (int y = 0; y < height; ++y)
            in.readRawData(reinterpret_cast<char *>(image.scanLine(y)), width * 4);
        left -= imageBytes(size);
        answer.images.push_back(std::move(image));
        // The delay is clamped to between 0 and 655350 ms.
        answer.delaysMs.push_back(std::clamp(delay, 0, 65535 * 10));
    }
    // Trailing bytes, or a read that fell short, reject the whole answer.
    if (left != 0 || in.status() != QDataStream::Ok)
        return std::nullopt;
    // A picture answer carries exactly one image when there is no problem, and none otherwise.
    if (!frames && (answer.problem == DecodeProblem::None) != (count == 1))
        return std::nullopt;
    return answer;
}

} // namespace imaging
