#pragma once

// Installs, once, how a screen reader sees the main window: a window (not a filler) named by
// its title. The window's constructor calls it.
void installWindowAccessible();
