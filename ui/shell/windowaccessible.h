#pragma once

namespace ui {

// Installs, once, how a screen reader sees the main window: a window (not a filler) named by
// its title, and frames whose units read in screen order, where a label that carries this
// property reads as one caption a line. The window's constructor calls it.
void installWindowAccessible();

inline constexpr char CaptionColumnProperty[] = "captionColumn";

} // namespace ui
