#include "composition.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Tune {
namespace {

constexpr int Eighth = TicksPerQuarter / 2;
constexpr int Sixteenth = TicksPerQuarter / 4;
constexpr int Rest = 0;

enum Channel { Lead = 0, Pad = 1, Bass = 2, Koto = 3, Drums = 9 };

// General MIDI program numbers, counted from zero.
enum Program { Flute = 73, WarmPad = 89, AcousticBass = 32, KotoProgram = 107, StandardKit = 0 };

enum Drum {
    KickDrum = 36,
    SideStick = 37,
    ClosedHat = 42,
    LowFloorTom = 41,
    HighFloorTom = 43,
    LowTom = 45,
    LowMidTom = 47,
    CrashCymbal = 49,
    Cabasa = 69,
};

// A pitch held for a number of eighths; Rest as the pitch leaves the time empty. A grace note,
// when given, takes the first sixteenth: the flute slides into the note from a scale step below.
struct Step
{
    int pitch;
    int eighths;
    int grace = Rest;
};

struct Chord
{
    int root; // lowest root the arpeggio starts from
    int third; // semitones above the root: 4 major, 3 minor, 5 suspended
    std::array<int, 4> pad;
};

// I–vi–IV–V twice. The second V is a suspended chord that resolves late, so the bar before the
// loop point still pulls towards the tonic of bar 1.
const std::array<Chord, Bars> chords {{
    {50, 4, {57, 62, 66, 69}}, // D
    {47, 3, {59, 62, 66, 71}}, // Bm
    {55, 4, {59, 62, 67, 71}}, // G
    {45, 4, {57, 61, 64, 69}}, // A
    {50, 4, {57, 62, 66, 69}}, // D
    {47, 3, {59, 62, 66, 71}}, // Bm
    {55, 4, {59, 62, 67, 71}}, // G
    {45, 5, {57, 62, 64, 69}}, // Asus4, resolving to A halfway
}};

// Only the notes of the D major pentatonic scale (D E F# A B): the missing fourth and seventh
// give the tune its light eastern colour. Bar 8 climbs A-B-D-E into the F# that opens bar 1.
const std::vector<std::vector<Step>> melody {
    {{78, 3}, {76, 1}, {74, 2}, {69, 2}},
    {{71, 3, 69}, {74, 1}, {78, 2}, {76, 2}},
    {{74, 2}, {76, 1}, {74, 1}, {71, 4}},
    {{69, 2}, {71, 2}, {76, 3, 74}, {Rest, 1}},
    {{78, 3, 76}, {81, 1}, {83, 2}, {81, 2}},
    {{83, 3, 81}, {81, 1}, {78, 2}, {74, 2}},
    {{76, 3, 74}, {74, 1}, {71, 2}, {74, 2}},
    {{76, 4}, {69, 1}, {71, 1}, {74, 1}, {76, 1}},
};

// Root, fifth and a passing note on the way to the next bar's root; bar 8 leads C# up
// into the D of bar 1.
const std::vector<std::vector<Step>> bassLine {
    {{38, 3}, {38, 1}, {45, 2}, {42, 2}},
    {{35, 3}, {35, 1}, {42, 2}, {33, 2}},
    {{31, 3}, {31, 1}, {38, 2}, {35, 2}},
    {{33, 3}, {33, 1}, {40, 2}, {37, 2}},
    {{38, 3}, {38, 1}, {45, 2}, {42, 2}},
    {{35, 3}, {35, 1}, {42, 2}, {33, 2}},
    {{31, 3}, {31, 1}, {38, 2}, {35, 2}},
    {{33, 3}, {33, 1}, {40, 2}, {37, 2}},
};

void setUpChannel(MidiTrack &track, int channel, int program, int volume, int pan, int reverb)
{
    track.programChange(0, channel, program);
    track.controlChange(0, channel, 7, volume);
    track.controlChange(0, channel, 10, pan);
    track.controlChange(0, channel, 91, reverb);
}

// Lays a line of steps from the start of a bar; gap shortens each note so repeated pitches are
// heard as separate notes.
void playLine(MidiTrack &track, int channel, int barStart, const std::vector<Step> &steps, int gap,
    int accent, int plain)
{
    int tick = barStart;
    for (const Step &step : steps) {
        const int length = step.eighths * Eighth;
        if (step.pitch != Rest) {
            const bool onBeat = (tick - barStart) % TicksPerQuarter == 0;
            int start = tick;
            if (step.grace != Rest) {
                track.note(start, channel, step.grace, plain, Sixteenth);
                start += Sixteenth;
            }
            track.note(
                start, channel, step.pitch, onBeat ? accent : plain, tick + length - gap - start);
        }
        tick += length;
    }
}

// Held melody notes get a delayed vibrato that swells in, as a player would add it.
void addVibrato(MidiTrack &track, int barStart, const std::vector<Step> &steps)
{
    int tick = barStart;
    for (const Step &step : steps) {
        const int length = step.eighths * Eighth;
        if (step.pitch != Rest && step.eighths >= 3) {
            const std::array<int, 4> depth {12, 24, 36, 44};
            const int onset = length / 3;
            const int spacing = (length - onset - 8) / 4;
            for (int i = 0; i < 4; ++i)
                track.controlChange(tick + onset + i * spacing, Lead, 1, depth[i]);
            track.controlChange(tick + length - 4, Lead, 1, 0);
        }
        tick += length;
    }
}

// The pad breathes once a bar, swelling to beat 3 and easing back before the next chord.
void addPadSwell(MidiTrack &track, int barStart)
{
    const std::array<int, 8> expression {84, 92, 100, 106, 110, 106, 98, 90};
    for (int i = 0; i < 8; ++i)
        track.controlChange(barStart + i * Eighth, Pad, 11, expression[i]);
}

void playPad(MidiTrack &track, int bar)
{
    const int start = bar * TicksPerBar;
    const Chord &chord = chords[bar];
    const bool suspended = chord.third == 5;
    for (int pitch : chord.pad) {
        // The suspended fourth falls to the major third on beat 3.
        if (suspended && pitch == chord.root + 12 + 5) {
            track.note(start, Pad, pitch, 50, TicksPerBar / 2);
            track.note(start + TicksPerBar / 2, Pad, pitch - 1, 48, TicksPerBar / 2 - 8);
        } else {
            track.note(start, Pad, pitch, 50, TicksPerBar - 8);
        }
    }
}

void playArpeggio(MidiTrack &track, int bar)
{
    const int start = bar * TicksPerBar;
    const Chord &chord = chords[bar];
    for (int i = 0; i < 8; ++i) {
        // Up root-fifth-octave-tenth and back down, one eighth each.
        int third = chord.third;
        if (third == 5 && i >= 4)
            third = 4;
        const std::array<int, 8> shape {0, 7, 12, 12 + third, 19, 12 + third, 12, 7};
        const int tick = start + i * Eighth;
        // Let each pluck ring into the next, but never past the loop point.
        const int ring = std::min(Eighth + 40, EndTick - tick - 4);
        track.note(tick, Koto, chord.root + shape[i], i % 2 ? 38 : 50, ring);
    }
}

void playDrums(MidiTrack &track, int bar)
{
    const int start = bar * TicksPerBar;
    const bool lastBar = bar == Bars - 1;
    if (bar == 0)
        track.note(start, Drums, CrashCymbal, 36, Eighth);
    track.note(start, Drums, KickDrum, 68, Eighth);
    track.note(start + 2 * TicksPerQuarter, Drums, KickDrum, 56, Eighth);
    track.note(start + TicksPerQuarter, Drums, SideStick, 48, Eighth);
    if (!lastBar)
        track.note(start + 3 * TicksPerQuarter, Drums, SideStick, 48, Eighth);

    // A shaker on the off-beats keeps the slow tempo moving without getting louder.
    for (int beat = 0; beat < 4; ++beat)
        track.note(start + beat * TicksPerQuarter + Eighth, Drums, Cabasa, 30, Eighth);

    const int hats = lastBar ? 12 : 16;
    for (int i = 0; i < hats; ++i) {
        const int velocity = i % 4 == 0 ? 34 : i % 2 == 0 ? 26 : 16;
        track.note(start + i * Sixteenth, Drums, ClosedHat, velocity, Sixteenth);
    }

    // A soft falling fill on the last beat hands over to the crash at the top of the loop.
    if (lastBar) {
        const std::array<int, 4> toms {LowMidTom, LowTom, HighFloorTom, LowFloorTom};
        for (int i = 0; i < 4; ++i)
            track.note(
                start + 3 * TicksPerQuarter + i * Sixteenth, Drums, toms[i], 40 + 3 * i, Sixteenth);
    }
}

} // namespace

MidiTrack compose()
{
    MidiTrack track;
    track.setTrackName(0, "namecard background tune");
    track.setTempo(0, BeatsPerMinute);
    track.setTimeSignature(0, 4, 4);
    track.setKeySignature(0, 2, false);

    setUpChannel(track, Lead, Flute, 100, 64, 60);
    setUpChannel(track, Pad, WarmPad, 72, 48, 80);
    setUpChannel(track, Bass, AcousticBass, 96, 64, 24);
    setUpChannel(track, Koto, KotoProgram, 76, 84, 64);
    setUpChannel(track, Drums, StandardKit, 72, 64, 40);

    for (int bar = 0; bar < Bars; ++bar) {
        const int start = bar * TicksPerBar;
        playLine(track, Lead, start, melody[bar], 6, 84, 74);
        addVibrato(track, start, melody[bar]);
        playLine(track, Bass, start, bassLine[bar], 12, 90, 76);
        addPadSwell(track, start);
        playPad(track, bar);
        playArpeggio(track, bar);
        playDrums(track, bar);
    }
    return track;
}

} // namespace Tune
