/*
 * Collects timed MIDI events in a flat list and writes them out as a format 0 file. Each public
 * call encodes its bytes at once, checking channel and data ranges, and tags the event with an
 * Order. toStandardMidiFile sorts by tick and then by that order, and turns absolute ticks into
 * variable-length deltas. A note adds both its on and off events.
 */
#include "midifile.h"

#include <algorithm>
#include <stdexcept>

namespace {

void appendVariableLength(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    // Seven bits a byte, most significant first; every byte but the last has its top bit set.
    std::uint8_t groups[5];
    int count = 0;
    do {
        // Example: 200 splits into 0x48 and 0x01, which are written as 0x81 0x48. Zero still
        // writes one 0x00 byte because the loop body runs at least once.
        groups[count++] = value & 0x7f;
        value >>= 7;
    } while (value);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

void appendBigEndian(std::vector<std::uint8_t> &out, std::uint32_t value, int bytes)
{
    // Bits above the requested width are dropped.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back((value >> shift) & 0xff);
}

std::uint8_t dataByte(int value)
{
    if (value < 0 || value > 127)
        throw std::out_of_range("MIDI data byte out of range");
    return static_cast<std::uint8_t>(value);
}

std::uint8_t status(int kind, int channel)
{
    if (channel < 0 || channel > 15)
        throw std::out_of_range("MIDI channel out of range");
    return static_cast<std::uint8_t>(kind | channel);
}

} // namespace

void MidiTrack::setTempo(int tick, int beatsPerMinute)
{
    // Rounds to the nearest microsecond: 70 bpm gives 60,000,035 / 70 = 857143.
    const std::uint32_t microsecondsPerQuarter = (60'000'000 + beatsPerMinute / 2) / beatsPerMinute;
    std::vector<std::uint8_t> bytes {0xff, 0x51, 0x03};
    appendBigEndian(bytes, microsecondsPerQuarter, 3);
    add(tick, Order::Setup, std::move(bytes));
}

void MidiTrack::setTimeSignature(int tick, int numerator, int denominator)
{
    int power = 0;
    // The denominator is stored as a power of two, so 4 becomes 2; a denominator that is not a
    // power of two rounds up.
    while ((1 << power) < denominator)
        ++power;
    // 24 MIDI clocks per metronome click and 8 thirty-seconds per quarter: the usual values.
    add(tick, Order::Setup, {0xff, 0x58, 0x04, dataByte(numerator), dataByte(power), 24, 8});
}

void MidiTrack::setKeySignature(int tick, int sharps, bool minor)
{
    add(tick, Order::Setup,
        {0xff, 0x59, 0x02, static_cast<std::uint8_t>(static_cast<std::int8_t>(sharps)),
            std::uint8_t(minor ? 1 : 0)});
}

void MidiTrack::setTrackName(int tick, const std::string &name)
{
    std::vector<std::uint8_t> bytes {0xff, 0x03};
    appendVariableLength(bytes, static_cast<std::uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    add(tick, Order::Setup, std::move(bytes));
}

void MidiTrack::programChange(int tick, int channel, int program)
{
    // The kind's high nibble is combined with the channel, so 0xc0 on channel 3 gives 0xc3.
    add(tick, Order::Setup, {status(0xc0, channel), dataByte(program)});
}

void MidiTrack::controlChange(int tick, int channel, int controller, int value)
{
    add(tick, Order::Setup, {status(0xb0, channel), dataByte(controller), dataByte(value)});
}

void MidiTrack::note(int tick, int channel, int pitch, int velocity, int duration)
{
    if (duration <= 0 || velocity <= 0)
        throw std::invalid_argument("a note needs a length and a velocity");
    add(tick, Order::NoteOn, {status(0x90, channel), dataByte(pitch), dataByte(velocity)});
    // The off event goes to the same channel and pitch, using the common release velocity 64.
    add(tick + duration, Order::NoteOff, {status(0x80, channel), dataByte(pitch), 64});
}

void MidiTrack::add(int tick, Order order, std::vector<std::uint8_t> bytes)
{
    if (tick < 0)
        throw std::out_of_range("negative tick");
    m_events.push_back({tick, order, std::move(bytes)});
}

std::vector<std::uint8_t> MidiTrack::toStandardMidiFile(int ticksPerQuarter, int endTick) const
{
    std::vector<Event> events = m_events;
    // Stable, so events of one kind at one tick keep the order the piece gave them.
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // After sorting, the last event has the largest tick, so checking it covers every event.
    if (!events.empty() && events.back().tick > endTick)
        throw std::out_of_range("an event lies past the end of the track");

    std::vector<std::uint8_t> body;
    int previousTick = 0;
    for (const Event &event : events) {
        // Sorting keeps each delta non-negative; the first delta counts from tick 0.
        appendVariableLength(body, static_cast<std::uint32_t>(event.tick - previousTick));
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        previousTick = event.tick;
    }
    // The end marker waits out any silence after the last event, so the file always lasts exactly
    // until endTick.
    appendVariableLength(body, static_cast<std::uint32_t>(endTick - previousTick));
    body.insert(body.end(), {0xff, 0x2f, 0x00});

    std::vector<std::uint8_t> file {'M', 'T', 'h', 'd'};
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 0, 2); // format 0
    appendBigEndian(file, 1, 2); // one track
    appendBigEndian(file, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The track length can only be written once the whole body is built.
    appendBigEndian(file, static_cast<std::uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
