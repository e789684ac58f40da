#pragma once

#include "cardunits.h"

namespace ui {

// Makes 显示画板 and 合成画板 as copies of the preview frame 画板1, without its background
// picture or border so that a card drawn at (0, 0) fills a board exactly, both hidden until a
// card is composed; 显示画板 then lives inside 画板1, where the card is centred.
void makeCardBoards(CardUnits &units);

} // namespace ui
