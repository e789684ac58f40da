#pragma once

#include <QPointF>
#include <QSize>

class DrawingBoard;

namespace ui {

// The size of the built-in templates' card.
inline constexpr QSize ClassicCardSize {300, 140};

// The height of the framing controls at the foot of the preview; a card scaled down to fit
// leaves that much free above and below, so the controls never cover it.
inline constexpr int PreviewFootHeight = 20;

// The size the preview shows a card at: its own up to the frame's size, a larger card scaled
// down to fit the frame with its shape kept; never enlarged.
QSize shownCardSize(QSize card, QSize frame);

// The card's point under a point of the board that shows it (in the board's own coordinates):
// a card larger than the board is shown scaled down, so a step of the mouse there is a longer
// step on the card.
QPointF cardPointOn(const DrawingBoard &board, QPointF boardPoint);

} // namespace ui
