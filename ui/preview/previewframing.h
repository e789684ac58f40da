#pragma once

#include "avatarframing.h"

#include <QObject>
#include <QPointF>
#include <QString>

namespace ui {

struct CardUnits;

// Framing a cropped avatar on the preview: the picture is dragged inside its box with the left
// button, zoomed with the wheel over the card, and with the preview focused moved with the
// arrow keys and zoomed with + and −. A press on the avatar box is the picture's, so the card
// itself is dragged out of the preview from anywhere else. Each change goes into the card's
// document; a stretched avatar leaves every event as it was.
class PreviewFraming : public QObject
{
    Q_OBJECT

public:
    explicit PreviewFraming(CardUnits &card);

    // How far one arrow key moves the picture, in the card's pixels (with Shift, ShiftStep),
    // and how much one wheel notch or + zooms.
    static constexpr int ArrowStep = 2;
    static constexpr int ShiftStep = 10;
    static constexpr double ZoomStep = 1.1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The preview's tooltip tells of the framing keys while they work.
    void cardChanged();
    bool cropping() const;
    // Whether the global point lies on the avatar box of the card shown, where it is drawn.
    bool onAvatar(const QPointF &global) const;
    bool onCard(const QPointF &global) const;
    // The card's pixel under the global point.
    QPointF cardPointAt(const QPointF &global) const;
    void move(const card::AvatarFraming &from, QPointF delta);
    void zoom(double factor);
    void apply(const card::AvatarFraming &framing);
    // An open hand over a picture that can be moved, a closed one while it moves.
    void showHand(const QPointF &global);

    CardUnits &m_card;
    QString m_plainToolTip;
    bool m_moving = false;
    // Where the press was, on the card.
    QPointF m_pressedAt;
    card::AvatarFraming m_pressedFraming;
};

} // namespace ui
