#include "windowicon.h"

#include <QPainter>

namespace pictures {

namespace {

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

QColor colour(Colour index)
{
    return QColor::fromRgb(windowIconPalette()[index]);
}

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

QImage drawWindowIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Shadow under the card, then the card with clipped corners.
    painter.fillRect(QRect(3, 26, 28, 1), colour(Shadow));
    painter.fillRect(QRect(30, 7, 1, 19), colour(Shadow));
    painter.fillRect(QRect(1, 5, 29, 21), colour(Navy));
    painter.fillRect(QRect(2, 6, 27, 19), colour(Card));
    painter.fillRect(QRect(2, 6, 27, 4), colour(Header));
    // A lighter sweep over the lower right, like the card backgrounds.
    for (int i = 0; i < 12; ++i) {
        painter.fillRect(QRect(17 + i, 24 - i / 2, 1, 1), colour(CardLight));
        painter.fillRect(QRect(15 + i, 24 - i / 2, 1, 1), colour(CardDark));
    }
    image.setPixel(1, 5, 0);
    image.setPixel(29, 5, 0);
    image.setPixel(1, 25, 0);
    image.setPixel(29, 25, 0);

    // Avatar square with its frame, a tiny face on it.
    painter.fillRect(QRect(4, 11, 11, 11), colour(LightGrey));
    painter.fillRect(QRect(5, 12, 9, 9), colour(White));
    painter.fillRect(QRect(15, 12, 1, 11), colour(Shadow));
    painter.fillRect(QRect(5, 22, 11, 1), colour(Shadow));
    painter.fillRect(QRect(7, 14, 5, 5), colour(Sky));
    painter.fillRect(QRect(8, 15, 1, 1), colour(Navy));
    painter.fillRect(QRect(10, 15, 1, 1), colour(Navy));
    painter.fillRect(QRect(8, 17, 3, 1), colour(Pink));
    painter.fillRect(QRect(6, 19, 7, 2), colour(CardLight));

    // Text lines.
    painter.fillRect(QRect(18, 12, 9, 2), colour(White));
    painter.fillRect(QRect(18, 15, 7, 1), colour(LightGrey));
    painter.fillRect(QRect(18, 17, 9, 1), colour(LightGrey));
    painter.fillRect(QRect(18, 19, 5, 1), colour(LightGrey));
    // Header dots.
    painter.fillRect(QRect(4, 7, 2, 2), colour(Pink));
    painter.fillRect(QRect(7, 7, 2, 2), colour(Yellow));
    painter.fillRect(QRect(11, 8, 15, 1), colour(Sky));
    painter.end();
    return image;
}

} // namespace pictures
