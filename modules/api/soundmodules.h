#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class AudioOutput;

// The audio drivers and the synthesizer, with the libraries they pull in, live in two private
// modules: nothing of them is loaded before the tune starts, and without a sound device the
// synthesizer is never loaded at all. Each gives its interface through its entry
// (moduleentry.h).

struct AudioModule
{
    static constexpr char Module[] = "namecard_sound";
    static constexpr char Kind[] = "sound output";

    // PulseAudio first (PipeWire serves it too), plain ALSA for machines without a sound
    // server; nothing when neither has a device. Prints nothing.
    std::unique_ptr<AudioOutput> (*openOutput)();
};

struct SynthModule
{
    static constexpr char Module[] = "namecard_synth";
    static constexpr char Kind[] = "synthesizer";

    // See BackgroundMusic::renderOffline().
    std::vector<float> (*renderLoop)(
        const QByteArray &midi, const QString &soundFont, int sampleRate);
};
