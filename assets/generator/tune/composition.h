#pragma once

#include "midifile.h"

namespace Tune {
inline constexpr int TicksPerQuarter = 120;
inline constexpr int TicksPerBar = 4 * TicksPerQuarter;
inline constexpr int Bars = 8;
inline constexpr int EndTick = Bars * TicksPerBar;
inline constexpr int BeatsPerMinute = 70;

// The window's background tune: eight bars in D major that run straight back into the first.
MidiTrack compose();
} // namespace Tune
