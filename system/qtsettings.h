#pragma once

namespace sys {

// The program keeps no settings between runs, but Qt's file dialog would remember its last
// folder and history in the user's QtProject.conf (and leave QtProject.conf.lock behind when the
// process is killed while it writes). Called once, before the first dialog, this points Qt's
// user settings at a place that cannot exist, so they stay in memory: nothing is read or
// written, and nothing is said.
void keepQtSettingsOffDisk();

} // namespace sys
