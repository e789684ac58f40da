/*
 * Defines the window icon as a 16-colour palette and an ordered list of rectangles on a 32 × 32
 * grid, then paints that list. Shapes name colours through the Colour enum, whose order matches
 * the palette entries, so each fill takes the palette entry at its enum value. Clearing shapes cut
 * pixels back to transparent. drawIconAt replays the list at any size, and drawWindowIcon takes
 * the 32-pixel result.
 */
#include "windowicon.h"

#include <QPainter>

namespace pictures {

namespace {

// These positions must stay in step with windowIconPalette; Spare1 to Spare3 fill the last three
// entries so the list has exactly 16 colours.
enum Colour {
    Black,
    Navy,
    Header,
    Card,
    CardLight,
    Sky,
    White,
    LightGrey,
    Grey,
    Shadow,
    Pink,
    Yellow,
    CardDark,
    Spare1,
    Spare2,
    Spare3,
};

} // namespace

QList<QRgb> windowIconPalette()
{
    return {
        qRgb(0, 0, 0),
        qRgb(14, 30, 66),
        qRgb(20, 50, 102),
        qRgb(44, 104, 182),
        qRgb(84, 146, 220),
        qRgb(168, 212, 252),
        qRgb(255, 255, 255),
        qRgb(204, 204, 204),
        qRgb(128, 132, 148),
        qRgb(70, 74, 96),
        qRgb(255, 128, 196),
        qRgb(252, 200, 70),
        qRgb(30, 76, 150),
        qRgb(128, 0, 0),
        qRgb(0, 128, 0),
        qRgb(128, 128, 0),
    };
}

QList<IconShape> windowIconShapes()
{
    QList<IconShape> shapes;
    auto fill = [&](int x, int y, int w, int h, Colour c) {
        // The enum value indexes the palette; Shadow (9), for example, gives qRgb(70, 74, 96).
        shapes.append({QRect(x, y, w, h), windowIconPalette()[c]});
    };

    // Shadow under the card, then the card with clipped corners.
    fill(3, 26, 28, 1, Shadow);
    fill(30, 7, 1, 19, Shadow);
    // Later fills paint over earlier ones: the navy rectangle becomes a one-pixel border around
    // the card, and the header then covers the card's top four rows.
    fill(1, 5, 29, 21, Navy);
    fill(2, 6, 27, 19, Card);
    fill(2, 6, 27, 4, Header);
    // A lighter sweep over the lower right, like the card backgrounds.
    for (int i = 0; i < 12; ++i) {
        // Each step moves one column right, and every second step moves one row up: i = 0 is at
        // (17, 24), i = 11 at (28, 19). The dark line runs two columns to its left.
        fill(17 + i, 24 - i / 2, 1, 1, CardLight);
        fill(15 + i, 24 - i / 2, 1, 1, CardDark);
    }
    for (const QPoint corner : {QPoint(1, 5), QPoint(29, 5), QPoint(1, 25), QPoint(29, 25)})
        shapes.append({QRect(corner, QSize(1, 1)), 0, true});

    // Avatar square with its frame, a tiny face on it.
    fill(4, 11, 11, 11, LightGrey);
    fill(5, 12, 9, 9, White);
    fill(15, 12, 1, 11, Shadow);
    fill(5, 22, 11, 1, Shadow);
    fill(7, 14, 5, 5, Sky);
    fill(8, 15, 1, 1, Navy);
    fill(10, 15, 1, 1, Navy);
    fill(8, 17, 3, 1, Pink);
    fill(6, 19, 7, 2, CardLight);

    // Text lines.
    fill(18, 12, 9, 2, White);
    fill(18, 15, 7, 1, LightGrey);
    fill(18, 17, 9, 1, LightGrey);
    fill(18, 19, 5, 1, LightGrey);
    // Header dots.
    fill(4, 7, 2, 2, Pink);
    fill(7, 7, 2, 2, Yellow);
    fill(11, 8, 15, 1, Sky);
    return shapes;
}

QImage drawIconAt(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Whole multiples of the grid stay crisp; other sizes blend the cells' edges.
    painter.setRenderHint(QPainter::Antialiasing, side % 32 != 0);
    painter.scale(side / 32.0, side / 32.0);
    for (const IconShape &shape : windowIconShapes()) {
        // Source replaces the pixel including its alpha, so the transparent fill erases it;
        // SourceOver with a transparent colour would leave the pixel unchanged.
        painter.setCompositionMode(
            shape.clears ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        painter.fillRect(shape.area, shape.clears ? QColor(Qt::transparent) : QColor(shape.colour));
    }
    // The painter must be finished before the image is returned.
    painter.end();
    return image;
}

QImage drawWindowIcon()
{
    return drawIconAt(32);
}

} // namespace pictures
