#include "soundmodule.h"

#include "privatemodule.h"

const SoundModule *soundModule()
{
    static const SoundModule *const module = [] {
        const auto entry = reinterpret_cast<const SoundModule *(*)()>(
            privateModuleFunction("namecard_sound", "namecard_sound_module"));
        return entry ? entry() : nullptr;
    }();
    return module;
}
