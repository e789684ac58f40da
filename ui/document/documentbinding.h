#pragma once

namespace ui {

struct CardUnits;

// Ties the window's card units to its card document, both ways. The content-changed events of
// the six edit boxes are routed to 编辑框1, whose handler takes the five lines and the avatar
// box's text into the document; the selection in 组合框1 takes its template there. Every change of
// the document composes the card anew (画名片), and the edit boxes and the chooser show what the
// document holds when something else wrote it (a card opened again, templates read anew).
void connectCardDocument(CardUnits &units);

} // namespace ui
