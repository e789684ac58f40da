/*
 * Looks up each private module's entry function by name and caches the table it returns in a
 * function-local static, so loading is tried only once and a failure stays null.
 */
#include "soundmodule.h"

#include "privatemodule.h"

namespace {

template <typename Module> const Module *loadModule(const char *name, const char *entryName)
{
    const auto entry
        = reinterpret_cast<const Module *(*)()>(privateModuleFunction(name, entryName));
    // A missing entry gives null without any call.
    return entry ? entry() : nullptr;
}

} // namespace

const AudioModule *audioModule()
{
    static const AudioModule *const module
        = loadModule<AudioModule>("namecard_audio", "namecard_audio_module");
    return module;
}

const SynthModule *synthModule()
{
    static const SynthModule *const module
        = loadModule<SynthModule>("namecard_synth", "namecard_synth_module");
    return module;
}
