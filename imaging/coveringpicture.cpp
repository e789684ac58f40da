#include "coveringpicture.h"

#include "formatdecoders.h"
#include "helperdecoding.h"
#include "pictureplan.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

// The size the picture is drawn at, from its header alone: nothing for the formats whose
// headers are read apart from this process. A JPEG turned by its EXIF orientation is drawn
// turned.
std::optional<QSize> declaredSize(const QByteArray &bytes, QSize cover, const DecodeBudget &budget)
{
    const std::optional<PictureKind> kind = kindOf(bytes);
    if (!kind || (isDecodedApart(*kind) && !formatDecoders()))
        return std::nullopt;
    // Planned at the size it is decoded about: a photo too large to decode whole is decoded
    // scaled.
    const std::optional<DecodePlan> plan = planDecode(*kind, bytes, cover, budget);
    if (!plan || plan->declared.isEmpty())
        return std::nullopt;
    QSize size = plan->declared;
    if (*kind == PictureKind::Jpeg) {
        QByteArray header = bytes;
        QBuffer buffer(&header);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
    }
    return size;
}

} // namespace

QSize coveringSize(QSize own, QSize cover, qint64 maxPixels)
{
    if (own.isEmpty() || cover.isEmpty())
        return {};
    const double scale = std::min(
        1.0, std::max(double(cover.width()) / own.width(), double(cover.height()) / own.height()));
    double width = own.width() * scale;
    double height = own.height() * scale;
    if (width * height > double(maxPixels)) {
        const double shrink = std::sqrt(double(maxPixels) / (width * height));
        width *= shrink;
        height *= shrink;
    }
    return QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
}

QImage decodeCovering(
    const QByteArray &bytes, QSize cover, const DecodeBudget &budget, DecodeProblem *problem)
{
    // The helper's formats are decoded by the helper, which reads their headers, at the
    // covering size.
    if (const std::optional<PictureKind> kind = kindOf(bytes);
        kind && isDecodedApart(*kind) && !formatDecoders()) {
        DecodeProblem why = DecodeProblem::None;
        QImage image = coveringInHelper(bytes, cover, budget, why);
        if (problem)
            *problem = why;
        return image;
    }
    const std::optional<QSize> declared = declaredSize(bytes, cover, budget);
    DecodeProblem why = DecodeProblem::None;
    QImage image
        = decodePicture(bytes, declared ? coveringSize(*declared, cover) : QSize(), budget, &why);
    if (image.isNull() && !declared && why == DecodeProblem::TooLarge)
        image = decodePicture(bytes, cover, budget, &why);
    if (problem)
        *problem = why;
    if (image.isNull())
        return image;
    // A decode comes at about the size asked for, by whole factors in each direction; the
    // picture's own shape is put back here.
    const QSize wanted = coveringSize(declared ? *declared : image.size(), cover);
    if (wanted.isValid() && image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace imaging
