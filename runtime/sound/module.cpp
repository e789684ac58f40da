/*
 * Builds the sound module's exported table from the device output and the tune renderer. It also
 * mutes FluidSynth and ALSA logging once per process, however many callers ask.
 */
#include "soundmodule.h"
#include "soundparts.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <mutex>

namespace {

void discardFluidLog(int, const char *, void *) { }

extern "C" void discardAlsaError(const char *, int, const char *, int, const char *, ...) { }

} // namespace

void silenceSoundLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Every FluidSynth level below LAST_LOG_LEVEL gets the empty handler.
        for (int level = 0; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, discardFluidLog, nullptr);
        snd_lib_error_set_handler(discardAlsaError);
    });
}

extern "C" Q_DECL_EXPORT const SoundModule *namecard_sound_module()
{
    static const SoundModule module {&openDeviceOutput, &renderTuneLoop};
    return &module;
}
