#pragma once

#include "picture.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// A board that keeps its picture in memory, whether it is shown or not, and paints itself from
// it. Drawing and writing go to that picture; the board repaints once the event loop runs.
class DrawingBoard : public QWidget
{
    Q_OBJECT

public:
    explicit DrawingBoard(QWidget *parent = nullptr);

    // A new board beside this one (same parent) with its place, size, font, colours, border,
    // background picture and visibility.
    DrawingBoard *copy() const;

    // 0 is no border; any other style draws a one-pixel frame that the client area lies inside.
    void setBorder(int style);
    int border() const { return m_border; }
    QSize clientSize() const;

    // Repeated over the whole board behind its picture; empty bytes remove it.
    void setBackgroundPicture(const QByteArray &bytes);
    const QByteArray &backgroundPicture() const { return m_backgroundBytes; }

    // Colour of written text; black unless set.
    void setTextColor(const QColor &color) { m_textColor = color; }
    QColor textColor() const { return m_textColor; }

    void drawPicture(const Picture &picture, int x, int y);
    void drawPicture(const Picture &picture, int x, int y, int width, int height);
    // Top-left corner of the text at (x, y), in the board's font and text colour, with no box
    // behind it; what runs past the edge is cut off.
    void writeText(int x, int y, const QString &text);
    // This board's whole picture onto the target's top-left corner, pixels as they are.
    void copyTo(DrawingBoard &target) const;
    void clear();
    // The whole picture at once, in place of what was drawn; it is the board's size.
    void setImage(const QImage &image);

    const QImage &image() const;
    // The picture as a complete BMP file, 24 bits a pixel.
    QByteArray toBmp() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage &canvas();

    mutable QImage m_image;
    int m_border = 0;
    QColor m_textColor = Qt::black;
    QByteArray m_backgroundBytes;
    QImage m_background;
};
