/*
 * Draws the five frames of the default avatar's sword lunge with QPainter, one 136-pixel square
 * frame per call. Each frame comes from a fixed table of poses holding joint positions and
 * expression settings. drawAvatarFrame passes the chosen pose through a fixed sequence of draw
 * helpers, and since each one paints over the last, that sequence sets the depth: backdrop, shadow
 * and speed lines at the back, then body, head and sword, then the front arm over the sword's
 * grip, and the sparkle and speech bubble on top. Limbs and shapes all share one ink colour and
 * outline width.
 */
#include "avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <array>
#include <cmath>
#include <numbers>

namespace pictures {

namespace {

// The palette for every frame; Blush alone is translucent (alpha 150), so the cheeks tint the skin
// beneath them.
const QColor Ink(70, 48, 72);
const QColor Skin(255, 226, 200);
const QColor Blush(255, 150, 160, 150);
const QColor Hair(110, 70, 54);
const QColor Band(232, 72, 84);
const QColor Tunic(84, 150, 236);
const QColor TunicShade(62, 118, 204);
const QColor Trousers(92, 86, 138);
const QColor Boot(132, 84, 60);
const QColor Blade(232, 240, 250);
const QColor Gold(252, 200, 70);
const QColor Grip(150, 96, 62);
const QColor Shout(238, 80, 98);
// The ink outline's width. drawShape strokes it centred on a shape's edge, and drawLimb widens a
// limb by twice this, so 2.4 of ink shows on each side.
constexpr double Outline = 2.4;

// Joint positions for one phase, facing right, ground at y = 124.
struct Pose
{
    // All points are in image pixels, with y growing downwards.
    QPointF hip;
    QPointF neck;
    QPointF head;
    QPointF backKnee;
    QPointF backFoot;
    QPointF frontKnee;
    QPointF frontFoot;
    QPointF backHand;
    QPointF frontHand;
    // Rotation applied to the sword about the front hand, in Qt degrees, which turn clockwise on
    // screen because y points down; 0 points the blade straight right and -52 up and to the right.
    double swordDegrees;
    // How far the headband's tails lift, 0 hanging, 1 streaming straight back.
    double tailLift;
    // 0 puts an ellipsis in the speech bubble; otherwise it holds this many exclamation marks, and
    // 3 or more also enlarges the bubble.
    int marks;
    // Shouting opens the mouth instead of the smile, and squinting draws the eyes as "> <".
    bool shouting;
    bool squinting;
    // Both scale their effect; 0 skips it. sparkle sizes the star at the blade's point, and
    // speedLines is the opacity factor of the motion streaks.
    double sparkle;
    double speedLines;
};

// Indexed by phase, so the table's order is the animation's order.
const std::array<Pose, AvatarFrameCount> Poses {{
    // Guard.
    {{46, 104}, {48, 87}, {50, 69}, {39, 114}, {33, 123}, {55, 114}, {60, 123}, {37, 99}, {65, 91},
        -52, 0.1, 0, false, false, 0, 0},
    // Drawing back.
    {{42, 105}, {40, 88}, {40, 70}, {34, 114}, {27, 123}, {52, 110}, {58, 122}, {28, 84}, {37, 94},
        -6, 0.3, 1, false, true, 0, 0},
    // Stepping in.
    {{52, 105}, {58, 89}, {62, 72}, {42, 114}, {32, 123}, {70, 106}, {79, 118}, {41, 95}, {77, 91},
        -3, 0.7, 2, true, false, 0, 0.5},
    // Full lunge.
    {{57, 108}, {67, 93}, {72, 77}, {41, 116}, {24, 123}, {78, 109}, {84, 123}, {40, 100}, {89, 93},
        0, 1.0, 3, true, false, 1.0, 1.0},
    // Hold, the point still shining.
    {{55, 107}, {64, 92}, {69, 76}, {40, 116}, {25, 123}, {76, 109}, {82, 123}, {39, 99}, {86, 92},
        -1, 0.8, 3, true, false, 1.4, 0.5},
}};

// Converts an angle and a length to an offset in the same y-down frame QPainter::rotate uses:
// polar(-90, 10) is (0, -10), straight up, and polar(0, 34) lies along the unrotated blade.
QPointF polar(double degrees, double length)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {std::cos(radians) * length, std::sin(radians) * length};
}

// A limb is drawn twice, wide in ink and narrower in its colour, which gives a soft cartoon
// outline without building shapes.
void drawLimb(QPainter &painter, const QList<QPointF> &points, double width, const QColor &fill)
{
    // Requires at least one point; the path joins them with straight segments.
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    // The ink stroke is width + 4.8, so a 7-wide leg becomes an 11.8 ink band with the trouser
    // colour laid down its middle.
    painter.strokePath(
        path, QPen(Ink, width + 2 * Outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, QPen(fill, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Leaves the ink pen and the fill brush set on the painter for whatever draws next.
void drawShape(QPainter &painter, const QPainterPath &path, const QColor &fill)
{
    painter.setPen(QPen(Ink, Outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(path);
}

void drawBackdrop(QPainter &painter)
{
    static const std::array<QColor, 4> pastels {
        QColor(255, 220, 230), QColor(210, 242, 224), QColor(228, 220, 252), QColor(255, 242, 206)};
    // 136 / 17 = 8 exactly, so an 8 × 8 grid covers the frame with no partial cells.
    constexpr int Cell = 17;
    for (int row = 0; row < AvatarSide / Cell; ++row) {
        for (int column = 0; column < AvatarSide / Cell; ++column) {
            // Each row shifts the four colours by two: row 0 runs 0,1,2,3 and row 1 runs 2,3,0,1,
            // giving a staggered check.
            const QColor colour = pastels[std::size_t((column + 2 * row) % 4)];
            painter.fillRect(QRect(column * Cell, row * Cell, Cell, Cell), colour);
        }
    }
}

void drawGroundShadow(QPainter &painter, const Pose &pose)
{
    // The shadow spans both feet with margins; for the guard pose the feet at x 33 and 60 give an
    // ellipse from x 25 to 70, 45 wide.
    const double left = std::min(pose.backFoot.x(), pose.frontFoot.x()) - 8;
    const double right = std::max(pose.backFoot.x(), pose.frontFoot.x()) + 10;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 90, 130, 60));
    // Spans y 121 to 128, around the ground line at 124.
    painter.drawEllipse(QRectF(left, 121, right - left, 7));
}

void drawSpeedLines(QPainter &painter, const Pose &pose)
{
    if (pose.speedLines <= 0)
        return;
    QColor colour = Ink;
    // At the full lunge (speedLines 1.0) the streaks are drawn at 45% opacity.
    colour.setAlphaF(float(0.45 * pose.speedLines));
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Each entry is {start x, end x, y}: three horizontal streaks at the left edge, behind the
    // figure's back.
    const std::array<std::array<double, 3>, 3> lines {{{6, 28, 80}, {2, 20, 91}, {8, 28, 102}}};
    for (const auto &line : lines)
        painter.drawLine(QPointF(line[0], line[2]), QPointF(line[1], line[2]));
}

void drawBody(QPainter &painter, const Pose &pose)
{
    // The back arm goes first so the tunic drawn after it covers its shoulder.
    drawLimb(painter, {pose.neck + QPointF(-2, 4), pose.backHand}, 4.5, Skin);
    drawLimb(painter, {pose.hip + QPointF(-3, 0), pose.backKnee, pose.backFoot}, 7, Trousers);
    drawLimb(painter, {pose.hip + QPointF(3, 0), pose.frontKnee, pose.frontFoot}, 7, Trousers);
    for (const QPointF &foot : {pose.backFoot, pose.frontFoot}) {
        QPainterPath boot;
        boot.addEllipse(QRectF(foot.x() - 4, foot.y() - 4, 11, 7));
        drawShape(painter, boot, Boot);
    }

    // The tunic is a capsule between neck and hip with a belt across its lower end.
    drawLimb(painter, {pose.neck + QPointF(0, 2), pose.hip}, 17, Tunic);
    // A unit vector across the torso, used to lay the belt perpendicular to the tunic however the
    // body leans; neck and hip never coincide in the pose table, so length is not zero.
    const QPointF along = pose.hip - pose.neck;
    const double length = std::hypot(along.x(), along.y());
    const QPointF across(-along.y() / length, along.x() / length);
    // The belt sits 3 pixels up the torso from the hip.
    const QPointF belt = pose.hip - along / length * 3;
    painter.setPen(QPen(TunicShade, 4, Qt::SolidLine, Qt::FlatCap));
    // 2 × 8.2 = 16.4, just under the tunic's 17-pixel width, so the belt stays inside its ink
    // outline.
    painter.drawLine(belt - across * 8.2, belt + across * 8.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Gold);
    painter.drawEllipse(belt - across * 0.5, 2.2, 2.2);
}

void drawHeadbandTails(QPainter &painter, const Pose &pose)
{
    // The knot sits at the back of the head, behind the brow band.
    const QPointF knot = pose.head + QPointF(-14, -5);
    for (int tail = 0; tail < 2; ++tail) {
        // The base angle starts 75° below horizontal and rises by 62° as tailLift goes 0 to 1; the
        // second tail sits 16° higher. At the guard's lift 0.1, tail 0 gives 68.8, so it points at
        // 111.2°, down and back; at lift 1.0 it gives 13, pointing at 167°, nearly straight back.
        const double droop = 75 - pose.tailLift * 62 - tail * 16;
        const QPointF mid = knot + polar(180 - droop, 9) + QPointF(0, tail * 2);
        // The outer half bends with only 60% of the droop, so each tail curls up towards the
        // horizontal at its end.
        const QPointF end = mid + polar(180 - droop * 0.6 + tail * 10, 9);
        drawLimb(painter, {knot, mid, end}, 3.2, Band);
    }
}

void drawHead(QPainter &painter, const Pose &pose)
{
    const QPointF c = pose.head;
    constexpr double R = 17;
    // Drawn before the skull, so the head hides where the tails start.
    drawHeadbandTails(painter, pose);

    QPainterPath skull;
    skull.addEllipse(c, R, R);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Hair);
    painter.drawPath(skull);

    // The face sits forward and low inside the head; what remains above and behind is hair.
    QPainterPath face;
    face.addEllipse(c + QPointF(4, 5), 14, 12.5);
    QPainterPath fringe;
    fringe.moveTo(c + QPointF(-6, -6));
    fringe.quadTo(c + QPointF(4, -2), c + QPointF(6, -9));
    fringe.quadTo(c + QPointF(10, -3), c + QPointF(19, -5));
    fringe.lineTo(c + QPointF(19, -20));
    fringe.lineTo(c + QPointF(-6, -20));
    fringe.closeSubpath();
    painter.setBrush(Skin);
    // Skin is only the part of the face ellipse inside the skull and below the fringe; the rest of
    // the skull keeps its hair colour.
    painter.drawPath(skull.intersected(face).subtracted(fringe));

    // Headband across the brow.
    QPainterPath band;
    band.moveTo(c + QPointF(-16, -3));
    band.quadTo(c + QPointF(0, -13), c + QPointF(16, -8));
    painter.save();
    // Clipped to the skull so the band's ends do not poke past the head's outline.
    painter.setClipPath(skull);
    painter.strokePath(band, QPen(Band, 4.5, Qt::SolidLine, Qt::FlatCap));
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Ink, Outline));
    // The outline goes on after the face and band, so its ink ring covers their edges.
    painter.drawPath(skull);

    // Face, looking right.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Blush);
    painter.drawEllipse(c + QPointF(-2, 9), 3.6, 2.2);
    painter.drawEllipse(c + QPointF(13.5, 9.5), 2.2, 1.9);
    if (pose.squinting) {
        painter.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // Squeezed shut: "> <".
        for (const double side : {-1.0, 1.0}) {
            // The left eye's points lie to the left of its tip, forming ">", and the right eye's
            // to the right, forming "<".
            const double x = side < 0 ? 3.0 : 12.0;
            QPainterPath lid;
            lid.moveTo(c + QPointF(x + 2 * side, 3));
            lid.lineTo(c + QPointF(x - 2 * side, 4.5));
            lid.lineTo(c + QPointF(x + 2 * side, 6));
            painter.drawPath(lid);
        }
    } else {
        for (const double x : {3.5, 12.5}) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Ink);
            painter.drawEllipse(c + QPointF(x, 4.5), 2.2, 3.2);
            painter.setBrush(Qt::white);
            painter.drawEllipse(c + QPointF(x + 0.7, 3.2), 0.9, 0.9);
        }
    }
    if (pose.shouting) {
        QPainterPath mouth;
        mouth.addEllipse(c + QPointF(9, 11), 2.6, 2.4);
        painter.setPen(QPen(Ink, 1.6));
        painter.setBrush(QColor(200, 60, 80));
        painter.drawPath(mouth);
    } else {
        painter.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt arc angles are sixteenths of a degree counted anticlockwise from three o'clock; 200°
        // to 340° is the lower part of the ellipse, a smile.
        painter.drawArc(QRectF(c.x() + 6, c.y() + 7, 5, 4), 200 * 16, 140 * 16);
    }
}

void drawSword(QPainter &painter, const Pose &pose)
{
    painter.save();
    painter.translate(pose.frontHand);
    // From here on, +x runs along the blade from the grip, whatever the pose's angle.
    painter.rotate(pose.swordDegrees);
    // Local frame: the blade points along +x from the guard just ahead of the fist.
    QPainterPath grip;
    grip.addRoundedRect(QRectF(-7, -2, 9, 4), 1.5, 1.5);
    drawShape(painter, grip, Grip);
    QPainterPath pommel;
    pommel.addEllipse(QPointF(-8, 0), 2.4, 2.4);
    drawShape(painter, pommel, Gold);

    // The blade runs from x 5 to its point at 33, tapering over the last 6 pixels.
    QPainterPath blade;
    blade.moveTo(5, -2.6);
    blade.lineTo(27, -2.6);
    blade.lineTo(33, 0);
    blade.lineTo(27, 2.6);
    blade.lineTo(5, 2.6);
    blade.closeSubpath();
    drawShape(painter, blade, Blade);
    painter.setPen(QPen(QColor(170, 190, 220), 1.2));
    painter.drawLine(QPointF(7, 0.6), QPointF(27, 0.6));

    // Drawn after the blade so the guard covers the blade's base.
    QPainterPath guard;
    guard.addRoundedRect(QRectF(2.5, -7, 4, 14), 2, 2);
    drawShape(painter, guard, Gold);
    painter.restore();
}

void drawFrontArm(QPainter &painter, const Pose &pose)
{
    // Drawn after the sword, so the fist covers the grip and the hand appears to hold it.
    drawLimb(painter, {pose.neck + QPointF(2, 4), pose.frontHand}, 4.5, Skin);
    QPainterPath sleeve;
    sleeve.addEllipse(pose.neck + QPointF(2, 5), 4.5, 4.5);
    drawShape(painter, sleeve, Tunic);
    QPainterPath fist;
    fist.addEllipse(pose.frontHand, 3.6, 3.6);
    drawShape(painter, fist, Skin);
}

QPainterPath starPath(QPointF centre, double outer, double inner)
{
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        // Eight points 45° apart, starting straight up, alternating the outer and inner radius: a
        // four-pointed star.
        const QPointF point = centre + polar(-90 + i * 45, i % 2 == 0 ? outer : inner);
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    return star;
}

void drawSparkle(QPainter &painter, const Pose &pose)
{
    if (pose.sparkle <= 0)
        return;
    // 34 along the sword's angle puts the star one pixel beyond the blade's point at 33.
    const QPointF tip = pose.frontHand + polar(pose.swordDegrees, 34);
    // The full lunge (sparkle 1.0) gives an outer radius of 8 and an inner one of 1.92; the hold
    // (1.4) grows the star to 10.4.
    const double size = 6 * pose.sparkle;
    QPainterPath star = starPath(tip, size + 2, size * 0.32);
    painter.setPen(QPen(Ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 228, 92));
    painter.drawPath(star);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(tip, size * 0.28, size * 0.28);
    // Two tiny glints beside the big one.
    painter.setPen(QPen(Ink, 1.2));
    painter.setBrush(QColor(255, 240, 150));
    painter.drawPath(starPath(tip + QPointF(-4, -12), 3.2 * pose.sparkle, 1.1));
    painter.drawPath(starPath(tip + QPointF(-2, 12), 2.6 * pose.sparkle, 0.9));
}

void drawBubble(QPainter &painter, const Pose &pose)
{
    const double grow = pose.marks >= 3 ? 1.06 : 1.0;
    // Centred on (64, 22), 60 × 30; with three or more marks it grows 6% about that centre, to
    // 63.6 × 31.8.
    const QRectF box(QPointF(64 - 30 * grow, 22 - 15 * grow), QSizeF(60 * grow, 30 * grow));
    QPainterPath bubble;
    bubble.addRoundedRect(box, 12, 12);
    // The tail points down at the speaker's head wherever the lunge has carried it.
    QPainterPath tail;
    // The tail's 11-pixel base is kept between 14 pixels from the left edge and 9 from the right,
    // clear of the 12-pixel rounded corners, even when the head has moved far along.
    const double base = std::clamp(pose.head.x() - 6, box.left() + 14, box.right() - 20);
    tail.moveTo(base, box.bottom() - 4);
    // The tip stops 21 above the head's centre, 4 pixels above the 17-radius skull.
    tail.lineTo(pose.head.x() - 2, pose.head.y() - 21);
    tail.lineTo(base + 11, box.bottom() - 4);
    tail.closeSubpath();
    // Uniting bubble and tail first gives one outline with no seam where they meet.
    drawShape(painter, bubble.united(tail), Qt::white);

    painter.setPen(Qt::NoPen);
    if (pose.marks == 0) {
        painter.setBrush(Ink);
        for (int i = -1; i <= 1; ++i)
            painter.drawEllipse(box.center() + QPointF(i * 10, 0), 2.8, 2.8);
        return;
    }
    painter.setBrush(Shout);
    for (int i = 0; i < pose.marks; ++i) {
        // The marks are centred on the bubble 12 pixels apart: three marks sit at offsets -12, 0
        // and 12.
        const double x = box.center().x() + (i - (pose.marks - 1) / 2.0) * 12;
        const double top = box.top() + 6 * grow;
        // Each mark is a rounded bar with a dot 17.5 below its top, the dot's centre 5 below the
        // bar's end.
        painter.drawRoundedRect(QRectF(x - 2.6, top, 5.2, 12.5), 2.6, 2.6);
        painter.drawEllipse(QPointF(x, top + 17.5), 2.7, 2.7);
    }
}

} // namespace

QImage drawAvatarFrame(int phase)
{
    // Phases outside 0 .. AvatarFrameCount - 1 are clamped to the nearest frame.
    const Pose &pose = Poses[std::size_t(std::clamp(phase, 0, AvatarFrameCount - 1))];
    QImage image(AvatarSide, AvatarSide, QImage::Format_RGB32);
    QPainter painter(&image);
    // The backdrop is painted before antialiasing is enabled, so its squares keep hard pixel
    // edges.
    drawBackdrop(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    drawGroundShadow(painter, pose);
    drawSpeedLines(painter, pose);
    drawBody(painter, pose);
    drawHead(painter, pose);
    drawSword(painter, pose);
    drawFrontArm(painter, pose);
    drawSparkle(painter, pose);
    drawBubble(painter, pose);
    return image;
}

} // namespace pictures
