#include "templatemakerpreview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// How near the box's bottom-right corner a press sizes the box rather than moving it.
constexpr int CornerReach = 8;
// The smallest avatar box a drag or a key leaves.
constexpr int SmallestBox = 8;

} // namespace

TemplateMakerPreview::TemplateMakerPreview(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("模版预览"));
    setAccessibleDescription(QStringLiteral(
        "拖动头像框移动它，拖动其右下角改变大小，点其他地方设定文字起点；方向键移动所选对象"));
}

QSize TemplateMakerPreview::sizeHint() const
{
    return m_card.isNull() ? QSize(300, 140) : m_card.size();
}

void TemplateMakerPreview::showCard(const QImage &card, const QRect &avatarBox, QPoint textOrigin)
{
    const bool resized = card.size() != m_card.size();
    m_card = card;
    m_avatarBox = avatarBox;
    m_textOrigin = textOrigin;
    if (resized) {
        setFixedSize(card.size());
        updateGeometry();
    }
    update();
}

QRect TemplateMakerPreview::placedBox(QRect box) const
{
    const QSize card = m_card.size();
    box.setWidth(std::clamp(box.width(), SmallestBox, card.width()));
    box.setHeight(std::clamp(box.height(), SmallestBox, card.height()));
    box.moveLeft(std::clamp(box.left(), 0, card.width() - box.width()));
    box.moveTop(std::clamp(box.top(), 0, card.height() - box.height()));
    return box;
}

QPoint TemplateMakerPreview::placedOrigin(QPoint origin) const
{
    return {std::clamp(origin.x(), 0, m_card.width() - 1),
        std::clamp(origin.y(), 0, m_card.height() - 1)};
}

void TemplateMakerPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_card);
    // The box and the origin as guides, drawn over the card and never into it.
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    if (!m_avatarBox.isEmpty()) {
        painter.drawRect(m_avatarBox.adjusted(0, 0, -1, -1));
        painter.fillRect(QRect(m_avatarBox.bottomRight() - QPoint(4, 4), QSize(5, 5)), Qt::white);
    }
    painter.setPen(QPen(Qt::yellow, 1));
    painter.drawLine(m_textOrigin - QPoint(4, 0), m_textOrigin + QPoint(4, 0));
    painter.drawLine(m_textOrigin - QPoint(0, 4), m_textOrigin + QPoint(0, 4));
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TemplateMakerPreview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    m_dragStart = at;
    m_boxAtStart = m_avatarBox;
    const QPoint corner = m_avatarBox.bottomRight();
    if (!m_avatarBox.isEmpty() && (at - corner).manhattanLength() <= CornerReach) {
        m_drag = Drag::AvatarSize;
        m_keyTarget = KeyTarget::AvatarSize;
    } else if (m_avatarBox.contains(at)) {
        m_drag = Drag::AvatarPlace;
        m_keyTarget = KeyTarget::AvatarPlace;
    } else {
        m_drag = Drag::TextOrigin;
        m_keyTarget = KeyTarget::TextOrigin;
        emit textOriginMoved(placedOrigin(at));
    }
}

void TemplateMakerPreview::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - m_dragStart;
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::AvatarPlace:
        emit avatarBoxMoved(placedBox(m_boxAtStart.translated(moved)));
        return;
    case Drag::AvatarSize:
        emit avatarBoxMoved(placedBox(
            QRect(m_boxAtStart.topLeft(), m_boxAtStart.size() + QSize(moved.x(), moved.y()))));
        return;
    case Drag::TextOrigin:
        emit textOriginMoved(placedOrigin(at));
        return;
    }
}

void TemplateMakerPreview::mouseReleaseEvent(QMouseEvent *)
{
    m_drag = Drag::None;
}

void TemplateMakerPreview::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPoint by;
    switch (event->key()) {
    case Qt::Key_Left:
        by = {-step, 0};
        break;
    case Qt::Key_Right:
        by = {step, 0};
        break;
    case Qt::Key_Up:
        by = {0, -step};
        break;
    case Qt::Key_Down:
        by = {0, step};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    switch (m_keyTarget) {
    case KeyTarget::AvatarPlace:
        if (!m_avatarBox.isEmpty())
            emit avatarBoxMoved(placedBox(m_avatarBox.translated(by)));
        break;
    case KeyTarget::AvatarSize:
        if (!m_avatarBox.isEmpty())
            emit avatarBoxMoved(placedBox(
                QRect(m_avatarBox.topLeft(), m_avatarBox.size() + QSize(by.x(), by.y()))));
        break;
    case KeyTarget::TextOrigin:
        emit textOriginMoved(placedOrigin(m_textOrigin + by));
        break;
    }
    event->accept();
}
