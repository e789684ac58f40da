#include "avatarframing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace card {

namespace {

// The rounded corners' radius, as a share of the box's shorter side.
constexpr double RoundedCornerShare = 0.2;

// Card pixels per picture pixel when the cropped picture is drawn.
double cropScale(QSize picture, QSize box, double zoom)
{
    return zoom
        * std::max(double(box.width()) / picture.width(), double(box.height()) / picture.height());
}

QPainterPath cornerPath(const QRectF &box, AvatarCorners corners)
{
    QPainterPath path;
    if (corners == AvatarCorners::Circle) {
        path.addEllipse(box);
    } else {
        const double radius = std::min(box.width(), box.height()) * RoundedCornerShare;
        path.addRoundedRect(box, radius, radius);
    }
    return path;
}

} // namespace

AvatarFraming clampedFraming(AvatarFraming framing)
{
    framing.zoom = std::clamp(framing.zoom, MinAvatarZoom, MaxAvatarZoom);
    framing.pan
        = QPointF(std::clamp(framing.pan.x(), 0.0, 1.0), std::clamp(framing.pan.y(), 0.0, 1.0));
    return framing;
}

QSize croppedAvatarCover(QSize box)
{
    return QSize(int(box.width() * MaxAvatarZoom), int(box.height() * MaxAvatarZoom));
}

QRectF croppedSource(QSize picture, QSize box, const AvatarFraming &framing)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const AvatarFraming clamped = clampedFraming(framing);
    const double scale = cropScale(picture, box, clamped.zoom);
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const double spareX = std::max(0.0, picture.width() - shown.width());
    const double spareY = std::max(0.0, picture.height() - shown.height());
    return QRectF(QPointF(spareX * clamped.pan.x(), spareY * clamped.pan.y()), shown);
}

AvatarFraming draggedFraming(const AvatarFraming &framing, QSize picture, QSize box, QPointF delta)
{
    AvatarFraming moved = clampedFraming(framing);
    if (picture.isEmpty() || box.isEmpty())
        return moved;
    // The picture follows the pointer: what the box shows moves the other way.
    const double scale = cropScale(picture, box, moved.zoom);
    const double spareX = picture.width() * scale - box.width();
    const double spareY = picture.height() * scale - box.height();
    if (spareX > 0)
        moved.pan.rx() -= delta.x() / spareX;
    if (spareY > 0)
        moved.pan.ry() -= delta.y() / spareY;
    return clampedFraming(moved);
}

AvatarFraming zoomedFraming(const AvatarFraming &framing, double factor)
{
    AvatarFraming zoomed = framing;
    zoomed.zoom *= factor;
    return clampedFraming(zoomed);
}

namespace {

// The avatar as it shows in its box, on clear pixels where its corners are cut.
QImage framedAvatar(const QImage &picture, QSize box, const AvatarFraming &framing)
{
    QImage framed(box, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter inBox(&framed);
    inBox.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(QPointF(0, 0), QSizeF(box));
    if (framing.fit == AvatarFit::Crop)
        inBox.drawImage(whole, picture, croppedSource(picture.size(), box, framing));
    else
        inBox.drawImage(0, 0, picture);
    if (framing.corners != AvatarCorners::Square) {
        // Only what the rounded outline covers is kept, its edge pixels in part.
        QImage outline(box, QImage::Format_ARGB32_Premultiplied);
        outline.fill(Qt::transparent);
        QPainter mask(&outline);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.fillPath(cornerPath(whole, framing.corners), Qt::black);
        mask.end();
        inBox.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        inBox.drawImage(0, 0, outline);
    }
    inBox.end();
    return framed;
}

} // namespace

void drawFramedAvatar(
    QPainter &painter, const QRect &box, const QImage &picture, const AvatarFraming &framing)
{
    if (picture.isNull())
        return;
    if (framing.fit == AvatarFit::Stretch && framing.corners == AvatarCorners::Square) {
        painter.drawImage(box.topLeft(), picture);
        return;
    }
    if (box.isEmpty())
        return;
    // The card is composed on every keystroke, which leaves the avatar as it was: the last one
    // framed is kept (one per thread: the animated card frames its avatar on a thread of its
    // own).
    struct Framed
    {
        qint64 picture = 0;
        QSize box;
        AvatarFraming framing;
        QImage image;
    };
    thread_local Framed last;
    if (last.image.isNull() || last.picture != picture.cacheKey() || last.box != box.size()
        || !(last.framing == framing))
        last
            = {picture.cacheKey(), box.size(), framing, framedAvatar(picture, box.size(), framing)};
    painter.drawImage(box.topLeft(), last.image);
}

} // namespace card
