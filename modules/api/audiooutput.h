#pragma once

#include <cstdint>
#include <span>

// A blocking stream of 16-bit stereo frames to the sound device.
//
// The background tune plays a buffer rendered in advance, so the stream is opened with a long
// buffer: the sound server and this process then wake a few times a second rather than
// hundreds of times.
class AudioOutput
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;

    virtual ~AudioOutput() = default;

    // Blocks until the device has room for all of them; false once the device is gone.
    virtual bool write(std::span<const std::int16_t> interleaved) = 0;
};
