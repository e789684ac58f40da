/*
 * Turns events on the preview into changes of the card document's avatar framing, and only while
 * the avatar is cropped. The filter on 画板1 takes presses on the avatar box, drags, the wheel and
 * keys. A second filter on 显示画板, added on a document change once that board exists, only follows
 * the pointer to set the hand cursor. A drag keeps the framing and card point of its press, and
 * each move applies draggedFraming from that kept framing, so the offsets never pile up across
 * moves.
 */
#include "previewframing.h"

#include "cardpreviewsize.h"
#include "cardunits.h"
#include "composition.h"
#include "drawingboard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace ui {

using card::AvatarFit;
using card::AvatarFraming;
using card::draggedFraming;
using card::zoomedFraming;

PreviewFraming::PreviewFraming(CardUnits &card)
    : QObject(card.画板1)
    , m_card(card)
{
    setObjectName(QStringLiteral("previewFraming"));
    // Installed after the card's drag: this filter sees the preview's events first.
    card.画板1->installEventFilter(this);
    connect(&card.document, &CardDocument::changed, this, &PreviewFraming::cardChanged);
}

bool PreviewFraming::cropping() const
{
    return m_card.document.framing().fit == AvatarFit::Crop;
}

bool PreviewFraming::onCard(const QPointF &global) const
{
    const DrawingBoard *board = m_card.显示画板;
    return board && board->isVisible()
        && board->rect().contains(board->mapFromGlobal(global).toPoint());
}

QPointF PreviewFraming::cardPointAt(const QPointF &global) const
{
    // 显示画板 must exist here; callers reach this only after onCard or onAvatar has found it visible.
    return cardPointOn(*m_card.显示画板, m_card.显示画板->mapFromGlobal(global));
}

bool PreviewFraming::onAvatar(const QPointF &global) const
{
    // onCard is checked first, so cardPointAt never runs on a missing board.
    return onCard(global) && QRectF(avatarBox(m_card)).contains(cardPointAt(global));
}

void PreviewFraming::apply(const AvatarFraming &framing)
{
    m_card.document.setFraming(framing);
}

void PreviewFraming::move(const AvatarFraming &from, QPointF delta)
{
    // The shown picture's size and the box's size go with the delta, for draggedFraming to turn
    // card pixels into a new framing.
    apply(draggedFraming(
        from, m_card.document.shownAvatar().image().size(), avatarBox(m_card).size(), delta));
}

void PreviewFraming::zoom(double factor)
{
    apply(zoomedFraming(m_card.document.framing(), factor));
}

void PreviewFraming::cardChanged()
{
    // The first tooltip seen is kept as the plain one and each later tooltip is built from it, so
    // the framing keys are appended at most once.
    if (m_plainToolTip.isEmpty())
        m_plainToolTip = m_card.画板1->toolTip();
    const QString framingKeys = QStringLiteral(
        "\n头像裁剪填满时：在头像上按住拖动可移动头像，滚轮或 +、− 缩放，方向键移动");
    const QString wanted = cropping() ? m_plainToolTip + framingKeys : m_plainToolTip;
    if (m_card.画板1->toolTip() != wanted)
        m_card.画板1->setToolTip(wanted);
    // 显示画板 may not exist yet at the first change; the mouse-tracking check keeps the filter from
    // being installed again on later changes.
    if (DrawingBoard *board = m_card.显示画板; board && !board->hasMouseTracking()) {
        board->setMouseTracking(true);
        board->installEventFilter(this);
    }
    // A stretched avatar cannot be moved, so a hand left over from cropping is cleared.
    if (m_card.显示画板 && !cropping())
        m_card.显示画板->unsetCursor();
}

void PreviewFraming::showHand(const QPointF &global)
{
    DrawingBoard *board = m_card.显示画板;
    if (m_moving)
        board->setCursor(Qt::ClosedHandCursor);
    else if (cropping() && onAvatar(global))
        board->setCursor(Qt::OpenHandCursor);
    else
        board->unsetCursor();
}

bool PreviewFraming::eventFilter(QObject *watched, QEvent *event)
{
    // The card's own board tells where the pointer is, for the hand over a picture that can be
    // moved; its presses and drags reach the frame as they always did.
    if (watched == m_card.显示画板) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease) {
            const QPointF global = static_cast<QMouseEvent *>(event)->globalPosition();
            // Queued, so the hand is chosen after this event has gone on to be handled and
            // m_moving already reflects a press or release.
            QMetaObject::invokeMethod(
                this, [this, global] { showHand(global); }, Qt::QueuedConnection);
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF global = mouse->globalPosition();
        // Any other press passes on, so the card's own drag still starts from outside the avatar
        // box.
        if (mouse->button() != Qt::LeftButton || !cropping() || !onAvatar(global))
            return false;
        m_moving = true;
        m_pressedAt = cardPointAt(global);
        m_pressedFraming = m_card.document.framing();
        // The keys go on from where the mouse left the picture.
        m_card.画板1->setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_moving)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A move with the left button no longer held ends a drag whose release was never seen.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_moving = false;
            return false;
        }
        // In the card's pixels: the preview may show the card scaled down.
        move(m_pressedFraming, cardPointAt(mouse->globalPosition()) - m_pressedAt);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The release is consumed only when it ends a drag.
        if (!std::exchange(m_moving, false))
            return false;
        return true;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!cropping() || !onCard(wheel->globalPosition()) || wheel->angleDelta().y() == 0)
            return false;
        // One notch is 120: a notch up zooms by 1.1, two notches by 1.21, one down by about 0.909,
        // and a fine wheel's 60 by about 1.049. A purely sideways scroll passes on.
        zoom(std::pow(ZoomStep, wheel->angleDelta().y() / 120.0));
        return true;
    }
    case QEvent::KeyPress: {
        if (!cropping())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift moves 10 card pixels per press, otherwise 2.
        const int step = key->modifiers() & Qt::ShiftModifier ? ShiftStep : ArrowStep;
        switch (key->key()) {
        // = and _ share keys with + and −, so zooming works with or without Shift.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoom(ZoomStep);
            return true;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            zoom(1 / ZoomStep);
            return true;
        case Qt::Key_Left:
            // Arrows move from the current framing, so repeated presses add up.
            move(m_card.document.framing(), QPointF(-step, 0));
            return true;
        case Qt::Key_Right:
            move(m_card.document.framing(), QPointF(step, 0));
            return true;
        case Qt::Key_Up:
            move(m_card.document.framing(), QPointF(0, -step));
            return true;
        case Qt::Key_Down:
            move(m_card.document.framing(), QPointF(0, step));
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

} // namespace ui

#include "moc_previewframing.cpp"
