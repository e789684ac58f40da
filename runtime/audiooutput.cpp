/*
 * Opens an output through the audio module, or returns null when audioModule() has none.
 */
#include "audiooutput.h"

#include "soundmodule.h"

std::unique_ptr<AudioOutput> AudioOutput::open()
{
    const AudioModule *module = audioModule();
    return module ? module->openOutput() : nullptr;
}
