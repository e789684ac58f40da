#pragma once

#include <functional>

class QWidget;

namespace ui {

// Runs `then` once, on a later turn of the event loop, after `widget` has first been painted
// into a window that is on screen and the window system has shown that picture. A window
// manager maps and exposes a new window some time after it was shown, and the window system
// draws what it is sent some time after that; work begun before would hold back the first
// picture the user sees.
void runAfterFirstPaint(QWidget *widget, std::function<void()> then);

} // namespace ui
