#pragma once

#include <QSize>

// The size of the built-in templates' card.
inline constexpr QSize ClassicCardSize {300, 140};

// The size the preview shows a card at: its own up to the frame's size, a larger card scaled
// down to fit the frame with its shape kept; never enlarged.
QSize shownCardSize(QSize card, QSize frame);
