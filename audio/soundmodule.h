#pragma once

#include "audiooutput.h"
#include "soundmodules.h"

#include <memory>

// The modules, each loaded and checked on first use; null when it is missing or refused.
const AudioModule *audioModule();
const SynthModule *synthModule();

// An output on the sound device through the audio module; null without a device or module.
std::unique_ptr<AudioOutput> openAudioOutput();
