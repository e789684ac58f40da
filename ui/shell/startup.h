#pragma once

namespace ui {

// The program's start, which the window tests go through as well.

// Before the application object exists: the web engine's switches (see webenginesetup.h), and
// the font configuration read on a thread of its own.
void prepareStart();
// Once it exists: the font configuration read, Qt's own settings kept off the disk, the desktop
// entry the windows belong to, the card's font for every widget and Qt's own texts in Chinese.
void setUpApplication();

} // namespace ui
