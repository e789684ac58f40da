#include "soundmodule.h"

#include "privatemodule.h"

namespace {

template <typename Entry> auto loadModule(const char *name, const char *entryName)
{
    const Entry entry = sys::loadModuleEntry<Entry>(name, entryName);
    return entry ? entry() : nullptr;
}

} // namespace

const AudioModule *audioModule()
{
    static const AudioModule *const module
        = loadModule<decltype(&namecard_sound_module)>("namecard_sound", "namecard_sound_module");
    return module;
}

const SynthModule *synthModule()
{
    static const SynthModule *const module
        = loadModule<decltype(&namecard_synth_module)>("namecard_synth", "namecard_synth_module");
    return module;
}

std::unique_ptr<AudioOutput> openAudioOutput()
{
    const AudioModule *module = audioModule();
    return module ? module->openOutput() : nullptr;
}
