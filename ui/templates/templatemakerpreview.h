#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

// The template maker's preview: shows the card at 1:1 and lets the member place the avatar box
// and the text's origin with the mouse (drag the box to move it, its bottom-right corner to
// size it, anywhere else to set the text's origin) or with the keys (arrows move what
// keyTarget names, by one pixel; with Shift by ten).
class TemplateMakerPreview : public QWidget
{
    Q_OBJECT

public:
    enum class KeyTarget { AvatarPlace, AvatarSize, TextOrigin };

    explicit TemplateMakerPreview(QWidget *parent = nullptr);

    void showCard(const QImage &card, const QRect &avatarBox, QPoint textOrigin);
    void setKeyTarget(KeyTarget target) { m_keyTarget = target; }
    KeyTarget keyTarget() const { return m_keyTarget; }

    QSize sizeHint() const override;

signals:
    void avatarBoxMoved(const QRect &box);
    void textOriginMoved(QPoint origin);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, AvatarPlace, AvatarSize, TextOrigin };
    QRect placedBox(QRect box) const;
    QPoint placedOrigin(QPoint origin) const;

    QImage m_card;
    QRect m_avatarBox;
    QPoint m_textOrigin;
    KeyTarget m_keyTarget = KeyTarget::AvatarPlace;
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    QRect m_boxAtStart;
};
