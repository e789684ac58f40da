#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace ui {

// The template maker's preview: shows the card at 1:1 and lets the member place the avatar box
// and the text's origin. A press selects what is under it (the avatar box, its bottom-right
// corner for its size, or the text) and a drag moves what was selected; a press elsewhere moves
// nothing. The arrow keys move what keyTarget names, by one pixel, with Shift by ten. The
// selected guide is drawn solid and thick, the others dashed, so the selection shows without
// colour.
class TemplateMakerPreview : public QWidget
{
    Q_OBJECT

public:
    enum class KeyTarget { AvatarPlace, AvatarSize, TextOrigin };
    // The smallest avatar box a drag or a key leaves.
    static constexpr int SmallestBox = 8;

    explicit TemplateMakerPreview(QWidget *parent = nullptr);

    // The card, its avatar box (empty for none), the text's origin and the area the text takes.
    void showCard(const QImage &card, const QRect &avatarBox, QPoint textOrigin, QRect textArea);
    void setKeyTarget(KeyTarget target);

    QSize sizeHint() const override;

signals:
    void avatarBoxMoved(const QRect &box);
    void textOriginMoved(QPoint origin);
    // A press selected another thing to move.
    void keyTargetChosen(TemplateMakerPreview::KeyTarget target);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect placedBox(QRect box) const;
    QPoint placedOrigin(QPoint origin) const;
    QRect textGrip() const;

    QImage m_card;
    QRect m_avatarBox;
    QPoint m_textOrigin;
    QRect m_textArea;
    KeyTarget m_keyTarget = KeyTarget::AvatarPlace;
    bool m_dragging = false;
    QPoint m_dragStart;
    QRect m_boxAtStart;
    QPoint m_originAtStart;
};

} // namespace ui
