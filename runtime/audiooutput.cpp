#include "audiooutput.h"

#include "soundmodule.h"

std::unique_ptr<AudioOutput> AudioOutput::open()
{
    const SoundModule *module = soundModule();
    return module ? module->openOutput() : nullptr;
}
