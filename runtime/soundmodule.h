#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class AudioOutput;

// The synthesizer and the audio drivers, with the libraries they pull in, live in the private
// module "namecard_sound": nothing of them is loaded before the tune starts, nor when there is
// no sound device.
struct SoundModule
{
    // See AudioOutput::open().
    std::unique_ptr<AudioOutput> (*openOutput)();
    // See BackgroundMusic::renderOffline().
    std::vector<float> (*renderLoop)(
        const QByteArray &midi, const QString &soundFont, int sampleRate);
};

// The module's one export.
extern "C" const SoundModule *namecard_sound_module();

// The module, loaded on first use; null when it cannot be loaded.
const SoundModule *soundModule();
