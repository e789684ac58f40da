/*
 * Paints the text at a fixed pitch, splitting it at each CR LF. Each setter stores its value and
 * repaints.
 */
#include "label.h"

#include "accessibility.h"

#include <QPainter>

Label::Label(QWidget *parent)
    : QWidget(parent)
{
    widgets::installAccessibleUnits();
    setFocusPolicy(Qt::NoFocus);
}

void Label::setText(const QString &text)
{
    m_text = text;
    update();
}

void Label::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void Label::setBandColor(const QColor &color)
{
    m_bandColor = color;
    update();
}

QStringList Label::lines() const
{
    return m_text.split(QStringLiteral("\r\n"));
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_textColor);
    const QFontMetrics metrics(font());
    int top = 0;
    if (m_bandColor.isValid()) {
        painter.fillRect(rect(), m_bandColor);
        // With a band, the first line is centred. A 20-pixel-high label gives top = (20 - 12) / 2
        // = 4, and the text is then inset 4 pixels from the left.
        top = (height() - LinePitch) / 2;
    }
    for (const QString &line : lines()) {
        painter.drawText(m_bandColor.isValid() ? 4 : 0, top + metrics.ascent(), line);
        top += LinePitch;
    }
}

#include "moc_label.cpp"
