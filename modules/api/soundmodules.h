#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class AudioOutput;

// The audio drivers and the synthesizer, with the libraries they pull in, live in two private
// modules: nothing of them is loaded before the tune starts, and without a sound device the
// synthesizer is never loaded at all.

// Module "namecard_sound".
struct AudioModule
{
    // PulseAudio first (PipeWire serves it too), plain ALSA for machines without a sound
    // server; nothing when neither has a device. Prints nothing.
    std::unique_ptr<AudioOutput> (*openOutput)();
};

// Module "namecard_synth".
struct SynthModule
{
    // See BackgroundMusic::renderOffline().
    std::vector<float> (*renderLoop)(
        const QByteArray &midi, const QString &soundFont, int sampleRate);
};

// Each module's one export.
extern "C" const AudioModule *namecard_sound_module();
extern "C" const SynthModule *namecard_synth_module();
