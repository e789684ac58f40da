/*
 * Paints only an outline in the line colour, and setLineColor repaints.
 */
#include "shapebox.h"

#include <QPainter>

ShapeBox::ShapeBox(QWidget *parent)
    : QWidget(parent)
{ }

void ShapeBox::setLineColor(const QColor &color)
{
    m_lineColor = color;
    update();
}

void ShapeBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_lineColor);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the right and bottom edges fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

#include "moc_shapebox.cpp"
