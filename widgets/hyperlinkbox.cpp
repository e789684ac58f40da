#include "hyperlinkbox.h"

#include "dialoghost.h"

#include <QMouseEvent>
#include <QPainter>

HyperlinkBox::HyperlinkBox(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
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
}

void HyperlinkBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        widgets::openWebAddress(m_target);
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
