#pragma once

#include <QImage>
#include <QWidget>

// A board that keeps its picture in memory, whether it is shown or not, and paints itself from
// it. The picture is set whole or copied from another board; the board repaints once the event
// loop runs.
class DrawingBoard : public QWidget
{
    Q_OBJECT

public:
    explicit DrawingBoard(QWidget *parent = nullptr);

    // A new board beside this one (same parent) with its place, size, font, palette, border,
    // background picture and visibility.
    DrawingBoard *copy() const;

    // 0 is no border; any other style draws a one-pixel frame that the client area lies inside.
    void setBorder(int style);
    int border() const { return m_border; }
    QSize clientSize() const;

    // Repeated over the whole board behind its picture; empty bytes remove it.
    void setBackgroundPicture(const QByteArray &bytes);
    const QByteArray &backgroundPicture() const { return m_backgroundBytes; }

    // This board's whole picture onto the target's top-left corner, pixels as they are.
    void copyTo(DrawingBoard &target) const;
    void clear();
    // The whole picture at once, in place of what was drawn; it is the board's size.
    void setImage(const QImage &image);

    const QImage &image() const;

    // The picture's own size where it differs from the board's: the board then shows it scaled
    // to its client area, while drawing, copying and saving keep every pixel. An invalid size
    // (the default) makes the picture the client size.
    void setPictureSize(QSize size);
    QSize pictureSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage &canvas();

    mutable QImage m_image;
    int m_border = 0;
    QSize m_pictureSize;
    QByteArray m_backgroundBytes;
    QImage m_background;
};
