#include "avatarframing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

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

void drawFramedAvatar(
    QPainter &painter, const QRect &box, const QImage &picture, const AvatarFraming &framing)
{
    if (picture.isNull())
        return;
    const bool square = framing.corners == AvatarCorners::Square;
    if (framing.fit == AvatarFit::Stretch && square) {
        painter.drawImage(box.topLeft(), picture);
        return;
    }
    if (box.isEmpty())
        return;
    // Drawn into a clear box of its own first, so that rounding its corners leaves the card
    // beneath as it was, its edge smoothed.
    QImage framed(box.size(), QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter inBox(&framed);
    inBox.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(QPointF(0, 0), QSizeF(box.size()));
    if (framing.fit == AvatarFit::Crop)
        inBox.drawImage(whole, picture, croppedSource(picture.size(), box.size(), framing));
    else
        inBox.drawImage(0, 0, picture);
    inBox.end();
    if (!square) {
        // Only what the rounded outline covers is kept, its edge pixels in part.
        QImage rounded(box.size(), QImage::Format_ARGB32_Premultiplied);
        rounded.fill(Qt::transparent);
        QPainter outline(&rounded);
        outline.setRenderHint(QPainter::Antialiasing);
        outline.setPen(Qt::NoPen);
        outline.setBrush(QBrush(framed));
        outline.drawPath(cornerPath(whole, framing.corners));
        outline.end();
        framed = std::move(rounded);
    }
    painter.drawImage(box.topLeft(), framed);
}
