/*
 * Shows a rendered card at its own size and lets the member move or size the avatar box and move
 * the text's origin, by dragging or with the arrow keys. It never changes its own box or origin:
 * each move is clamped to the card by placedBox or placedOrigin and sent out as avatarBoxMoved or
 * textOriginMoved, and the new places appear only once showCard is called with them. m_keyTarget,
 * picked by a press and announced through keyTargetChosen, decides what both drags and arrows act
 * on.
 */
#include "templatemakerpreview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace ui {

namespace {

// How near the box's bottom-right corner a press sizes the box rather than moving it.
constexpr int CornerReach = 8;
// The text's origin can be taken this far around its mark even when no line is written.
constexpr int OriginReach = 5;

} // namespace

TemplateMakerPreview::TemplateMakerPreview(QWidget *parent)
    : QWidget(parent)
{
    // Strong focus lets a click or Tab give the preview the keyboard, so the arrow keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("模版预览"));
    // The description tells where the box and the text are (the maker keeps it up to date);
    // how to move them is the tip.
    setToolTip(QStringLiteral("拖动头像框移动它，拖动其右下角改变大小，拖动文字移动文字起点；"
                              "方向键移动所选对象，按住 Shift 一次十像素"));
}

QSize TemplateMakerPreview::sizeHint() const
{
    return m_card.isNull() ? QSize(300, 140) : m_card.size();
}

void TemplateMakerPreview::showCard(
    const QImage &card, const QRect &avatarBox, QPoint textOrigin, QRect textArea)
{
    // The widget is kept exactly the card's size, so mouse positions are card pixels; the fixed
    // size is reset only when the size really changes.
    const bool resized = card.size() != m_card.size();
    m_card = card;
    m_avatarBox = avatarBox;
    m_textOrigin = textOrigin;
    m_textArea = textArea;
    if (resized) {
        setFixedSize(card.size());
        updateGeometry();
    }
    update();
}

void TemplateMakerPreview::setKeyTarget(KeyTarget target)
{
    m_keyTarget = target;
    update();
}

QRect TemplateMakerPreview::placedBox(QRect box) const
{
    const QSize card = m_card.size();
    // Size is clamped before place, so the place can use the final width: on a 300-wide card, an
    // 80-wide box at left 250 is moved to left 220.
    box.setWidth(std::clamp(box.width(), SmallestBox, card.width()));
    box.setHeight(std::clamp(box.height(), SmallestBox, card.height()));
    box.moveLeft(std::clamp(box.left(), 0, card.width() - box.width()));
    box.moveTop(std::clamp(box.top(), 0, card.height() - box.height()));
    return box;
}

QPoint TemplateMakerPreview::placedOrigin(QPoint origin) const
{
    // Keeps the origin on a pixel of the card: on a 300×140 card, x stays within 0 to 299 and y
    // within 0 to 139.
    return {std::clamp(origin.x(), 0, m_card.width() - 1),
        std::clamp(origin.y(), 0, m_card.height() - 1)};
}

QRect TemplateMakerPreview::textGrip() const
{
    // An 11×11 square centred on the origin, so the origin can be grabbed even when the text area
    // is empty.
    const QRect mark(m_textOrigin - QPoint(OriginReach, OriginReach),
        QSize(2 * OriginReach + 1, 2 * OriginReach + 1));
    return m_textArea.isEmpty() ? mark : m_textArea.united(mark);
}

void TemplateMakerPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_card);
    // The box and the origin as guides, drawn over the card and never into it; what the arrows
    // move is drawn solid and thicker.
    const bool boxChosen = m_keyTarget != KeyTarget::TextOrigin;
    const auto guide = [&](bool chosen) {
        painter.setPen(
            chosen ? QPen(Qt::white, 2, Qt::SolidLine) : QPen(Qt::white, 1, Qt::DashLine));
    };
    if (!m_avatarBox.isEmpty()) {
        guide(boxChosen);
        // Shrunk by one pixel so the outline lies on the box's own last row and column.
        painter.drawRect(m_avatarBox.adjusted(0, 0, -1, -1));
        const int handle = m_keyTarget == KeyTarget::AvatarSize ? 7 : 5;
        // A square handle whose bottom-right pixel is the box's corner, drawn larger while sizing
        // is what the arrows move.
        painter.fillRect(QRect(m_avatarBox.bottomRight() - QPoint(handle - 1, handle - 1),
                             QSize(handle, handle)),
            Qt::white);
    }
    guide(!boxChosen);
    const int arm = boxChosen ? 4 : 6;
    painter.drawLine(m_textOrigin - QPoint(arm, 0), m_textOrigin + QPoint(arm, 0));
    painter.drawLine(m_textOrigin - QPoint(0, arm), m_textOrigin + QPoint(0, arm));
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
    KeyTarget chosen;
    const QPoint corner = m_avatarBox.bottomRight();
    // The corner is tested first, so a press near it sizes the box even inside it; Manhattan reach
    // 8 means 5 left and 3 up still counts.
    if (!m_avatarBox.isEmpty() && (at - corner).manhattanLength() <= CornerReach)
        chosen = KeyTarget::AvatarSize;
    else if (m_avatarBox.contains(at))
        chosen = KeyTarget::AvatarPlace;
    else if (textGrip().contains(at))
        chosen = KeyTarget::TextOrigin;
    else
        return;
    // A drag works from the box and origin as they were at the press, not as last shown, so it
    // doesn't depend on showCard keeping pace.
    m_dragging = true;
    m_dragStart = at;
    m_boxAtStart = m_avatarBox;
    m_originAtStart = m_textOrigin;
    if (chosen != m_keyTarget) {
        setKeyTarget(chosen);
        emit keyTargetChosen(chosen);
    }
}

void TemplateMakerPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint moved = event->position().toPoint() - m_dragStart;
    switch (m_keyTarget) {
    case KeyTarget::AvatarPlace:
        emit avatarBoxMoved(placedBox(m_boxAtStart.translated(moved)));
        return;
    case KeyTarget::AvatarSize:
        emit avatarBoxMoved(placedBox(
            QRect(m_boxAtStart.topLeft(), m_boxAtStart.size() + QSize(moved.x(), moved.y()))));
        return;
    case KeyTarget::TextOrigin:
        emit textOriginMoved(placedOrigin(m_originAtStart + moved));
        return;
    }
}

void TemplateMakerPreview::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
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
        // Keys other than the arrows are passed on unhandled, so Tab and Esc still reach the
        // dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    switch (m_keyTarget) {
    case KeyTarget::AvatarPlace:
        // While the box is hidden (empty) the arrows leave it alone; the origin can always be
        // moved.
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
    // Accepted so the arrow press goes no further than the preview.
    event->accept();
}

} // namespace ui
