#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

class QPainter;

namespace card {

// How the avatar sits in its box: stretched to it (the card's own way), or cropped to fill it
// with its shape kept, zoomed and moved by the member; its corners square, rounded or cut to a
// circle.
enum class AvatarFit { Stretch, Crop };
enum class AvatarCorners { Square, Rounded, Circle };

struct AvatarFraming
{
    AvatarFit fit = AvatarFit::Stretch;
    // How much larger than just filling the box the cropped picture is drawn; 1 fills it.
    double zoom = 1.0;
    // Where the box shows the cropped picture: 0 its left (top) edge, 1 its right (bottom) edge,
    // in each direction, whatever the zoom.
    QPointF pan {0.5, 0.5};
    AvatarCorners corners = AvatarCorners::Square;

    bool operator==(const AvatarFraming &) const = default;
};

constexpr double MinAvatarZoom = 1.0;
constexpr double MaxAvatarZoom = 4.0;

// The framing with its zoom and pan brought within their ranges.
AvatarFraming clampedFraming(AvatarFraming framing);

// The size a cropped avatar picture is decoded to for a box: large enough for the largest zoom.
QSize croppedAvatarCover(QSize box);

// The part of a picture of size picture that the box shows.
QRectF croppedSource(QSize picture, QSize box, const AvatarFraming &framing);

// The framing after the picture is dragged by delta, in the card's pixels, inside the box.
AvatarFraming draggedFraming(const AvatarFraming &framing, QSize picture, QSize box, QPointF delta);
// The framing zoomed by factor about the centre of what the box shows.
AvatarFraming zoomedFraming(const AvatarFraming &framing, double factor);

// Draws the avatar picture into box on the painter as the framing says. Stretched with square
// corners, the picture is drawn as it is at the box's corner: already stretched to the box.
void drawFramedAvatar(
    QPainter &painter, const QRect &box, const QImage &picture, const AvatarFraming &framing);

} // namespace card
