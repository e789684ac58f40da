#pragma once

#include <QColor>
#include <QWidget>

// A rectangle outlined with a one-pixel line and not filled, so what lies behind shows
// through. It holds the units placed inside it, which move with it.
class ShapeBox : public QWidget
{
    Q_OBJECT

public:
    explicit ShapeBox(QWidget *parent = nullptr);

    void setLineColor(const QColor &color);
    QColor lineColor() const { return m_lineColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_lineColor = Qt::black;
};
