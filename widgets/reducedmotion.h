#pragma once

namespace widgets {

// Whether the desktop asks programs to keep still (GNOME's 减少动画, KDE's animation speed at
// instant). NAMECARD_REDUCED_MOTION=1 or 0 in the environment answers for the desktop. Read
// when asked: the desktop's switch takes effect for what starts after it.
bool desktopReducesMotion();

} // namespace widgets
