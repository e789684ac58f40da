#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One track of timed MIDI events, written out as a format 0 Standard MIDI File.
class MidiTrack
{
public:
    void setTempo(int tick, int beatsPerMinute);
    void setTimeSignature(int tick, int numerator, int denominator);
    void setKeySignature(int tick, int sharps, bool minor);
    void setTrackName(int tick, const std::string &name);

    void programChange(int tick, int channel, int program);
    void controlChange(int tick, int channel, int controller, int value);
    void note(int tick, int channel, int pitch, int velocity, int duration);

    // The whole file; the end-of-track marker sits at endTick so a looping player keeps the beat.
    std::vector<std::uint8_t> toStandardMidiFile(int ticksPerQuarter, int endTick) const;

private:
    // Setup events go first at a shared tick, and a note that ends where the same pitch starts
    // again must be released before it is struck.
    enum class Order { Setup, NoteOff, NoteOn };

    struct Event
    {
        int tick;
        Order order;
        std::vector<std::uint8_t> bytes;
    };

    void add(int tick, Order order, std::vector<std::uint8_t> bytes);

    std::vector<Event> m_events;
};
