/*
 * Draws an underlined caption in one of two colours and opens the target address through
 * openWebAddress on a click or a key. Enter and leave events set m_hovered and repaint, so
 * paintEvent picks the hover colour. Each colour or caption setter also repaints.
 */
#include "hyperlinkbox.h"

#include "accessibility.h"
#include "dialoghost.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

HyperlinkBox::HyperlinkBox(QWidget *parent)
    : QWidget(parent)
{
    widgets::installAccessibleUnits();
    // Reached with Tab; a click opens the page without taking the focus from the settings.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void HyperlinkBox::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void HyperlinkBox::setColors(const QColor &normal, const QColor &hover)
{
    m_normal = normal;
    m_hover = hover;
    update();
}

void HyperlinkBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(m_hovered ? m_hover : m_normal);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame hugs the drawn caption, widened by one pixel on each side and clipped to
        // the widget so it never falls outside it.
        option.rect = painter.boundingRect(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_caption)
                          .adjusted(-1, 0, 1, 0)
                          .intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void HyperlinkBox::open()
{
    widgets::openWebAddress(m_target);
}

void HyperlinkBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        open();
        return;
    default:
        // Other keys go to the base class, which passes them on to the parent.
        QWidget::keyPressEvent(event);
    }
}

void HyperlinkBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the box, so pressing on the link and dragging off it opens
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

void HyperlinkBox::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void HyperlinkBox::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

#include "moc_hyperlinkbox.cpp"
