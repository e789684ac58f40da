#include "drawingboard.h"

#include "accessibility.h"
#include "picture.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <cmath>

namespace {
// The picture follows the client size, keeping what was drawn at its top-left corner, as a
// board that is made larger shows its old picture and empty room beside it.
void fitImage(QImage &image, QSize size)
{
    size = size.expandedTo(QSize(0, 0));
    if (image.size() == size)
        return;
    QImage fitted(size, QImage::Format_ARGB32_Premultiplied);
    fitted.fill(Qt::transparent);
    if (!image.isNull() && !fitted.isNull()) {
        QPainter painter(&fitted);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image);
    }
    image = std::move(fitted);
}
} // namespace

DrawingBoard::DrawingBoard(QWidget *parent)
    : QWidget(parent)
{
    widgets::installAccessibleUnits();
}

DrawingBoard *DrawingBoard::copy() const
{
    auto *board = new DrawingBoard(parentWidget());
    board->setGeometry(geometry());
    board->setFont(font());
    board->setPalette(palette());
    board->setFocusPolicy(focusPolicy());
    board->setBorder(m_border);
    // The same picture, not decoded again.
    board->m_backgroundBytes = m_backgroundBytes;
    board->m_background = m_background;
    board->setVisible(!isHidden());
    return board;
}

void DrawingBoard::setBorder(int style)
{
    m_border = style;
    update();
}

QSize DrawingBoard::clientSize() const
{
    const int frame = m_border ? 1 : 0;
    return size() - QSize(2 * frame, 2 * frame);
}

void DrawingBoard::setBackgroundPicture(const QByteArray &bytes)
{
    m_backgroundBytes = bytes;
    m_background = bytes.isEmpty() ? QImage() : imaging::loadPicture(bytes).image();
    update();
}

void DrawingBoard::copyTo(DrawingBoard &target) const
{
    const QImage &source = image();
    QImage &destination = target.canvas();
    if (destination.size() == source.size()) {
        destination = source.copy();
    } else if (!destination.isNull()) {
        QPainter painter(&destination);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source);
    }
    target.update();
}

void DrawingBoard::clear()
{
    canvas().fill(Qt::transparent);
    update();
}

void DrawingBoard::setImage(const QImage &image)
{
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    update();
}

void DrawingBoard::setPictureSize(QSize size)
{
    m_pictureSize = size;
    update();
}

QSize DrawingBoard::pictureSize() const
{
    return m_pictureSize.isValid() ? m_pictureSize : clientSize();
}

const QImage &DrawingBoard::image() const
{
    fitImage(m_image, pictureSize());
    return m_image;
}

void DrawingBoard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawTiledPixmap(rect(), QPixmap::fromImage(m_background));
    const int frame = m_border ? 1 : 0;
    // At a whole screen scale every pixel of the card becomes a square of pixels, the sharpest
    // it can be; at 1.5 nearest pixels would make its strokes alternately one and two pixels
    // wide, so the picture is scaled smoothly there. The picture itself stays as it is.
    const qreal scale = painter.deviceTransform().m11();
    if (!qFuzzyCompare(scale, std::round(scale)))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A board nothing was drawn on shows its background only: its picture would be all
    // transparent, and is not made (some 300 KB for the preview's board) until something is.
    if (!m_image.isNull() && pictureSize() != clientSize()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(frame, frame), clientSize()), image());
    } else if (!m_image.isNull()) {
        painter.drawImage(frame, frame, image());
    }
    if (m_border) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // A board that takes the focus shows it around its edge, where a smaller picture leaves room:
    // also when a click gave it the focus, which styles otherwise show no ring for.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.state |= QStyle::State_KeyboardFocusChange;
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

QImage &DrawingBoard::canvas()
{
    fitImage(m_image, pictureSize());
    return m_image;
}

#include "moc_drawingboard.cpp"
