#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class AudioOutput;

// The audio drivers and the synthesizer, with the libraries they pull in, live in two private
// modules: nothing of them is loaded before the tune starts, and without a sound device the
// synthesizer is never loaded at all.

// Module "namecard_audio".
struct AudioModule
{
    // See AudioOutput::open().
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
extern "C" const AudioModule *namecard_audio_module();
extern "C" const SynthModule *namecard_synth_module();

// The modules, each loaded on first use; null when it cannot be loaded.
const AudioModule *audioModule();
const SynthModule *synthModule();
