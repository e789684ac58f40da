/*
 * Paints the four 300 × 140 card background templates, one layout in four colour sets.
 * drawBackground fills the whole image with the top band's colour, clips a painter to the body
 * below the band and lays down a diagonal gradient, then either fanned light sweeps or, for the
 * night sky, stars, sweeps and a glow. It then draws the avatar square with its shadow, dash-dot
 * outline and white interior, and finally a one-pixel grey frame around the edge. Each stage
 * paints over the last, so the square and the frame always come out on top.
 */
#include "backgrounds.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>

namespace pictures {

namespace {

constexpr int Width = 300;
constexpr int Height = 140;
constexpr int BodyTop = 32;
// 91 × 91 from (12, 32), so the square's top row lies on BodyTop and its outline's top row falls
// in the band above.
const QRect Square(12, 32, 91, 91);
// The body stays inside the one-pixel frame: x 1 .. 298 and y 32 .. 138.
const QRect Body(1, BodyTop, Width - 2, Height - 1 - BodyTop);

// band fills the top strip, bodyLight and bodyDark are the gradient's ends, sweep colours the
// light curves and glows, and dash colours the square's outline.
struct Colours
{
    QColor band;
    QColor bodyLight;
    QColor bodyDark;
    QColor sweep;
    QColor dash;
};

Colours coloursFor(BackgroundTheme theme)
{
    switch (theme) {
    case BackgroundTheme::Blue:
        return {QColor(20, 50, 102), QColor(50, 114, 194), QColor(20, 58, 132),
            QColor(176, 218, 255), QColor(14, 30, 66)};
    case BackgroundTheme::Teal:
        return {QColor(8, 70, 76), QColor(22, 124, 130), QColor(8, 80, 96), QColor(176, 252, 238),
            QColor(6, 44, 50)};
    case BackgroundTheme::Purple:
        return {QColor(54, 26, 94), QColor(124, 76, 182), QColor(62, 32, 122),
            QColor(236, 208, 255), QColor(36, 16, 66)};
    case BackgroundTheme::NightSky:
        return {QColor(8, 12, 36), QColor(30, 46, 104), QColor(10, 14, 48), QColor(130, 170, 250),
            QColor(6, 8, 26)};
    }
    // Only reached for a value outside the four themes, giving default QColors.
    return {};
}

QColor withAlpha(QColor colour, double alpha)
{
    // Clamped to 0 .. 1, since the fades multiply alphas together.
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// A sweep is a fan of fine curves that spreads towards its far end, with a faint ribbon
// filled between its first and last curve.
struct Sweep
{
    // A cubic Bézier: start point, two control points, end point.
    std::array<QPointF, 4> curve;
    // How far each control point moves down per line, so the lines fan out.
    std::array<double, 4> spread;
    int lines;
    double alpha;
};

QPainterPath sweepCurve(const Sweep &sweep, double step)
{
    std::array<QPointF, 4> p = sweep.curve;
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i].ry() += sweep.spread[i] * step;
    QPainterPath path(p[0]);
    path.cubicTo(p[1], p[2], p[3]);
    return path;
}

void drawSweep(QPainter &painter, const Sweep &sweep, const QColor &colour)
{
    const QPainterPath first = sweepCurve(sweep, 0);
    const QPainterPath last = sweepCurve(sweep, sweep.lines - 1);
    // The first curve, then the last one run backwards, closed, enclose the band between the fan's
    // two outer lines.
    QPainterPath ribbon = first;
    ribbon.connectPath(last.toReversed());
    ribbon.closeSubpath();

    // The ribbon fades out towards both ends so no hard edge meets the picture's side.
    QLinearGradient along(sweep.curve[0], sweep.curve[3]);
    along.setColorAt(0.0, withAlpha(colour, 0));
    along.setColorAt(0.45, withAlpha(colour, sweep.alpha * 0.45));
    along.setColorAt(1.0, withAlpha(colour, sweep.alpha * 0.15));
    painter.fillPath(ribbon, along);

    for (int i = 0; i < sweep.lines; ++i) {
        // max guards against dividing by zero for a fan of a single line.
        const double t = double(i) / std::max(1, sweep.lines - 1);
        // Brightest at the leading edge, dying away across the fan.
        const double strength = sweep.alpha * (1.0 - t) * (1.0 - t) + sweep.alpha * 0.12;
        QLinearGradient fade(sweep.curve[0], sweep.curve[3]);
        fade.setColorAt(0.0, withAlpha(colour, 0));
        fade.setColorAt(0.35, withAlpha(colour, strength));
        fade.setColorAt(0.8, withAlpha(colour, strength * 0.8));
        fade.setColorAt(1.0, withAlpha(colour, strength * 0.2));
        // The leading line is drawn a little wider, at 1.4 against 0.9.
        painter.strokePath(sweepCurve(sweep, i), QPen(QBrush(fade), i == 0 ? 1.4 : 0.9));
    }
}

void drawBase(QPainter &painter, const Colours &colours)
{
    // The gradient runs diagonally from the body's top left to the image's bottom right corner.
    QLinearGradient base(QPointF(0, BodyTop), QPointF(Width, Height));
    base.setColorAt(0.0, colours.bodyLight);
    base.setColorAt(0.55, colours.bodyLight.darker(118));
    base.setColorAt(1.0, colours.bodyDark);
    painter.fillRect(Body, base);

    // A broad, very soft light behind the text area keeps the flat gradient from looking dull.
    QRadialGradient light(QPointF(205, 150), 150);
    light.setColorAt(0.0, withAlpha(colours.sweep, 0.16));
    light.setColorAt(1.0, withAlpha(colours.sweep, 0.0));
    painter.fillRect(Body, light);
}

void drawDaySweeps(QPainter &painter, const Colours &colours)
{
    const std::array<Sweep, 4> sweeps {{
        {{QPointF(-10, 118), QPointF(80, 150), QPointF(170, 40), QPointF(310, 62)},
            {0.8, 1.6, 2.0, 2.6}, 14, 0.34},
        {{QPointF(-10, 60), QPointF(110, 30), QPointF(200, 150), QPointF(310, 108)},
            {0.5, 1.2, 1.8, 1.2}, 12, 0.26},
        {{QPointF(40, 150), QPointF(140, 110), QPointF(220, 118), QPointF(310, 40)},
            {-0.4, -1.0, -1.6, -2.4}, 10, 0.22},
        {{QPointF(-10, 90), QPointF(90, 84), QPointF(210, 96), QPointF(310, 140)},
            {1.0, 1.0, 1.5, 2.0}, 8, 0.16},
    }};
    for (const Sweep &sweep : sweeps)
        drawSweep(painter, sweep, colours.sweep);
}

// A small deterministic generator, so star positions never depend on the library's one.
class Scatter
{
public:
    explicit Scatter(quint32 seed)
        : m_state(seed)
    { }
    double next()
    {
        // A linear congruential step modulo 2^32, done by unsigned wraparound; the top 24 bits
        // divided by 2^24 give a value in [0, 1).
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 24);
    }

private:
    quint32 m_state;
};

void drawStars(QPainter &painter)
{
    // A fixed seed, so every run scatters the same stars. Each star takes four values in a fixed
    // order; adding or reordering a call moves every star after it.
    Scatter scatter(20240917u);
    for (int i = 0; i < 70; ++i) {
        // x from 108 to 296, right of the avatar square and its shadow, which end at x 106.
        const double x = 108 + scatter.next() * 188;
        const double y = BodyTop + 2 + scatter.next() * 102;
        // The product of two draws favours dim stars; brightness stays between 0.25 and 0.85.
        const double brightness = 0.25 + 0.6 * scatter.next() * scatter.next();
        const bool big = scatter.next() > 0.9;
        // Snapping to pixel centres keeps the smallest dots to a single crisp pixel.
        const QPointF centre(std::floor(x) + 0.5, std::floor(y) + 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(QColor(235, 240, 255), brightness));
        painter.drawEllipse(centre, big ? 1.1 : 0.6, big ? 1.1 : 0.6);
        if (big) {
            const QColor ray = withAlpha(QColor(220, 230, 255), brightness * 0.45);
            painter.fillRect(QRectF(centre.x() - 3, centre.y() - 0.4, 6, 0.8), ray);
            painter.fillRect(QRectF(centre.x() - 0.4, centre.y() - 3, 0.8, 6), ray);
        }
    }
}

void drawGlow(QPainter &painter)
{
    const QPointF centre(262, 56);
    QRadialGradient halo(centre, 58);
    // The core stays just short of pure white, which belongs to the avatar square alone.
    halo.setColorAt(0.0, QColor(255, 252, 240, 255));
    halo.setColorAt(0.06, QColor(255, 252, 236, 240));
    halo.setColorAt(0.16, QColor(255, 226, 214, 150));
    halo.setColorAt(0.4, QColor(214, 170, 255, 60));
    halo.setColorAt(1.0, QColor(120, 120, 255, 0));
    // Clipped to the body by the caller's painter, which also keeps the halo off the band.
    painter.fillRect(Body, halo);

    // Thin flares make it read as a light rather than a blot.
    QLinearGradient across(centre.x() - 34, 0, centre.x() + 34, 0);
    across.setColorAt(0.0, QColor(255, 240, 250, 0));
    across.setColorAt(0.5, QColor(255, 245, 250, 200));
    across.setColorAt(1.0, QColor(255, 240, 250, 0));
    painter.fillRect(QRectF(centre.x() - 34, centre.y() - 0.6, 68, 1.2), across);
    QLinearGradient down(0, centre.y() - 20, 0, centre.y() + 20);
    down.setColorAt(0.0, QColor(255, 240, 250, 0));
    down.setColorAt(0.5, QColor(255, 245, 250, 190));
    down.setColorAt(1.0, QColor(255, 240, 250, 0));
    painter.fillRect(QRectF(centre.x() - 0.6, centre.y() - 20, 1.2, 40), down);
}

void drawNightSweeps(QPainter &painter, const Colours &colours)
{
    // Fewer and fainter sweeps than the day themes, so the stars stay visible.
    const std::array<Sweep, 2> blue {{
        {{QPointF(-10, 126), QPointF(90, 150), QPointF(180, 70), QPointF(310, 92)},
            {0.8, 1.4, 1.8, 2.2}, 12, 0.22},
        {{QPointF(-10, 70), QPointF(100, 52), QPointF(200, 140), QPointF(310, 128)},
            {0.5, 1.0, 1.4, 1.0}, 10, 0.14},
    }};
    for (const Sweep &sweep : blue)
        drawSweep(painter, sweep, colours.sweep);

    // Pink streaks fall away from the light towards the lower left.
    const QColor pink(255, 112, 184);
    // Their starts sit around the glow at (262, 56) and their ends below the bottom edge.
    const std::array<Sweep, 3> streaks {{
        {{QPointF(250, 40), QPointF(210, 70), QPointF(160, 96), QPointF(90, 146)},
            {1.0, 1.3, 1.8, 2.6}, 9, 0.7},
        {{QPointF(282, 60), QPointF(250, 96), QPointF(210, 118), QPointF(150, 150)},
            {0.8, 1.0, 1.5, 2.2}, 7, 0.6},
        {{QPointF(300, 88), QPointF(270, 112), QPointF(250, 128), QPointF(215, 150)},
            {0.6, 0.8, 1.0, 1.4}, 5, 0.5},
    }};
    for (const Sweep &sweep : streaks)
        drawSweep(painter, sweep, pink);
}

void drawSquare(QImage &image, const Colours &colours)
{
    // A two-step shadow down and to the right. It stays off the dash-dot line, whose gaps
    // show the background.
    const QRect outline = Square.adjusted(-1, -1, 1, 1);
    // A fresh painter without antialiasing or the body clip; drawBackground ends its own painter
    // before this call.
    QPainter painter(&image);
    painter.setClipRegion(QRegion(image.rect()).subtracted(QRegion(outline)));
    // The clip removes the outline's own rectangle, so only an L-shaped rim 2 to 3 pixels below
    // and to the right remains; the 3-pixel layer goes first and the denser 2-pixel one on top.
    painter.fillRect(outline.translated(3, 3), QColor(214, 216, 224, 110));
    painter.fillRect(outline.translated(2, 2), QColor(222, 224, 230, 200));
    painter.end();

    // The dash-dot line is set pixel by pixel around the square, clockwise from its top left,
    // so the pattern is identical on every template.
    static const std::array<bool, 10> pattern {
        true, true, true, true, true, false, false, true, false, false};
    QList<QPoint> ring;
    // Each side stops one pixel short of its end, so every corner is visited once. The outline
    // runs from (11, 31) to (103, 123), giving 4 × 92 = 368 pixels.
    for (int x = outline.left(); x < outline.right(); ++x)
        ring.append(QPoint(x, outline.top()));
    for (int y = outline.top(); y < outline.bottom(); ++y)
        ring.append(QPoint(outline.right(), y));
    for (int x = outline.right(); x > outline.left(); --x)
        ring.append(QPoint(x, outline.bottom()));
    for (int y = outline.bottom(); y > outline.top(); --y)
        ring.append(QPoint(outline.left(), y));
    // The pattern is 5 on, 2 off, 1 on, 2 off, repeated from the top left corner along the ring.
    for (qsizetype i = 0; i < ring.size(); ++i) {
        if (pattern[std::size_t(i) % pattern.size()])
            image.setPixel(ring[i], colours.dash.rgb());
    }

    // The interior is overwritten pixel by pixel, erasing whatever the sweeps drew there.
    for (int y = Square.top(); y <= Square.bottom(); ++y) {
        for (int x = Square.left(); x <= Square.right(); ++x)
            image.setPixel(x, y, backgroundSquareColour());
    }
}

} // namespace

QRgb backgroundFrameColour()
{
    return qRgb(204, 204, 204);
}

QRgb backgroundSquareColour()
{
    return qRgb(255, 255, 255);
}

QImage drawBackground(BackgroundTheme theme)
{
    const Colours colours = coloursFor(theme);
    QImage image(Width, Height, QImage::Format_RGB32);
    // Everything outside the body keeps this colour: the strip above BodyTop and whatever the
    // frame does not cover.
    image.fill(colours.band);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(Body);
        drawBase(painter, colours);
        if (theme == BackgroundTheme::NightSky) {
            drawStars(painter);
            drawNightSweeps(painter, colours);
            drawGlow(painter);
        } else {
            drawDaySweeps(painter, colours);
        }
    }
    // Runs after the body painter's block ends, so this pixel work sees the finished body.
    drawSquare(image, colours);

    QPainter frame(&image);
    frame.setPen(QColor(backgroundFrameColour()));
    frame.setBrush(Qt::NoBrush);
    // Without antialiasing, a one-pixel pen traced along Width - 1 × Height - 1 covers exactly the
    // image's outermost ring of pixels.
    frame.drawRect(QRect(0, 0, Width - 1, Height - 1));
    return image;
}

} // namespace pictures
