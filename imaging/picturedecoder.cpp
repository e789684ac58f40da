#include "picturedecoder.h"

#include "bmpreader.h"
#include "decodeclock.h"
#include "formatdecoders.h"
#include "helperdecoding.h"
#include "pictureformats.h"
#include "pictureplan.h"
#include "pngreader.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace imaging {

namespace {

// Hands the decoder the bytes and stops giving any once the time is up (the decoding thread's
// processor time, DecodeClock). The decoders ask for
// small pieces (a few KB, or one PNG chunk) as they go, so one that spends its time on reading
// more input is stopped soon after the deadline. Reads are never cut short: Qt's PNG reader
// loses data on a short read. The deadline passing is remembered, so a decode that ended early
// is not taken for a success.
class DeadlineDevice final : public QIODevice
{
public:
    DeadlineDevice(const QByteArray &bytes, std::chrono::milliseconds limit)
        : m_bytes(bytes)
        , m_clock(limit)
    {
        // Unbuffered: every read comes here, and pos() is where the decoder reads.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool expired() const { return m_expired || m_clock.hasExpired(); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_clock.hasExpired()) {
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
    DecodeClock m_clock;
    bool m_expired = false;
};

QImage readWithQt(const QByteArray &bytes, const DecodePlan &plan, const DecodeBudget &budget,
    DecodeProblem &problem)
{
    DeadlineDevice device(bytes, budget.time);
    QImageReader reader(&device, pictureFormat(plan.kind).qtReader);
    reader.setDecideFormatFromContent(false);
    // Only the reader of that format: else Qt loads every image plugin there is until one takes it.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(std::max<qint64>(1, budget.memoryBytes >> 20)));
    // Phone photos store their orientation apart from the pixels; show them upright.
    reader.setAutoTransform(true);
    if (plan.kind == PictureKind::Ico && !reader.jumpToImage(plan.entry))
        return {};
    if (plan.scaledTo.isValid()) {
        QSize size = plan.scaledTo;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        reader.setScaledSize(size);
    }
    QImage image = reader.read();
    if (device.expired()) {
        problem = DecodeProblem::TooSlow;
        return {};
    }
    if (!image.isNull() && plan.incomplete)
        problem = DecodeProblem::Incomplete;
    return image;
}

} // namespace

QImage decodePicture(
    const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget, DecodeProblem *problem)
{
    DecodeProblem why = DecodeProblem::None;
    QImage image = [&]() -> QImage {
        const std::optional<PictureKind> kind = kindOf(bytes);
        if (!kind) {
            why = DecodeProblem::NotAPicture;
            return {};
        }
        // The rarer formats are planned and decoded in the helper, unless this is the helper.
        if (isDecodedApart(*kind) && !formatDecoders())
            return decodeInHelper(bytes, drawnSize, budget, why);
        const std::optional<DecodePlan> plan = planDecode(*kind, bytes, drawnSize, budget, &why);
        if (!plan)
            return {};
        switch (*kind) {
        case PictureKind::Png:
            return decodePng(bytes, budget.time, &why, drawnSize);
        case PictureKind::Webp:
            return formatDecoders()->decodeWebp(bytes, plan->scaledTo, budget.time, why);
        case PictureKind::Heif:
            return formatDecoders()->decodeHeif(bytes, drawnSize, why);
        case PictureKind::Tiff:
            return formatDecoders()->decodeTiff(bytes, drawnSize, budget.time, why);
        case PictureKind::Svg: {
            const std::optional<QByteArray> text = svgText(bytes, SvgTextLimit);
            return text ? formatDecoders()->renderSvg(*text, drawnSize, why) : QImage();
        }
        case PictureKind::Bmp:
            if (const std::optional<PlainBmp> plain = readPlainBmp(bytes);
                plain && !drawnSize.isEmpty())
                return decodePlainBmp(bytes, *plain, drawnSize);
            break;
        case PictureKind::Gif:
        case PictureKind::Jpeg:
        case PictureKind::Ico:
            break;
        }
        return readWithQt(bytes, *plan, budget, why);
    }();
    if (image.isNull()) {
        if (why == DecodeProblem::None || why == DecodeProblem::Incomplete)
            why = DecodeProblem::Damaged;
    } else if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        // In place for the usual 32-bit formats: no second full-size copy.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    if (problem)
        *problem = image.isNull() || why == DecodeProblem::Incomplete ? why : DecodeProblem::None;
    return image;
}

} // namespace imaging
