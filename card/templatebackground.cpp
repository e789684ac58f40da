#include "templatebackground.h"

#include "templatefile.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

QImage framingCopy(const QImage &picture)
{
    const QSize room(2 * MaxCardWidth, 2 * MaxCardHeight);
    if (picture.isNull() || picture.width() <= room.width() || picture.height() <= room.height())
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture.scaled(room, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage designedBackground(const BackgroundDesign &design, QSize card)
{
    QImage background(card, QImage::Format_RGB32);
    if (background.isNull())
        return background;
    background.fill(design.first);
    QPainter painter(&background);
    switch (design.kind) {
    case BackgroundDesign::Kind::Colour:
        break;
    case BackgroundDesign::Kind::Gradient: {
        QLinearGradient gradient(0, 0, card.width(), 0);
        gradient.setColorAt(0, design.first);
        gradient.setColorAt(1, design.second);
        painter.fillRect(background.rect(), gradient);
        break;
    }
    case BackgroundDesign::Kind::Picture: {
        if (design.picture.isNull())
            break;
        // Covers the card at zoom 1, whatever the picture's shape; the pan moves the part that
        // overhangs.
        const QSizeF picture = design.picture.size();
        const double cover
            = std::max(card.width() / picture.width(), card.height() / picture.height());
        const double scale = cover * std::clamp(design.zoom, 1.0, MaxBackgroundZoom);
        const QSizeF drawn = picture * scale;
        const double x = -(drawn.width() - card.width()) * std::clamp(design.pan.x(), 0.0, 1.0);
        const double y = -(drawn.height() - card.height()) * std::clamp(design.pan.y(), 0.0, 1.0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(x, y), drawn), design.picture);
        break;
    }
    }
    return background;
}
