/*
 * Looks up each sound module through sys::loadModuleOnce and opens an output only when the audio
 * module is there; otherwise null.
 */
#include "soundmodule.h"

#include "moduleentry.h"
#include "privatemodule.h"

const AudioModule *audioModule()
{
    return sys::loadModuleOnce<AudioModule, ModuleEntry>();
}

const SynthModule *synthModule()
{
    return sys::loadModuleOnce<SynthModule, ModuleEntry>();
}

std::unique_ptr<AudioOutput> openAudioOutput()
{
    const AudioModule *module = audioModule();
    return module ? module->openOutput() : nullptr;
}
