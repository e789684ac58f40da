#include "moduleentry.h"
#include "soundmodules.h"

#include <QFile>
#include <QFileInfo>
#include <fluidsynth.h>
#include <memory>
#include <mutex>

namespace {

void discardFluidLog(int, const char *, void *) { }

// Quiet enough to sit behind the user's own work.
constexpr double Gain = 0.5;

struct SettingsDeleter
{
    void operator()(fluid_settings_t *settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter
{
    void operator()(fluid_synth_t *synth) const { delete_fluid_synth(synth); }
};
struct PlayerDeleter
{
    void operator()(fluid_player_t *player) const
    {
        fluid_player_stop(player);
        delete_fluid_player(player);
    }
};

using Settings = std::unique_ptr<fluid_settings_t, SettingsDeleter>;
using Synth = std::unique_ptr<fluid_synth_t, SynthDeleter>;
using Player = std::unique_ptr<fluid_player_t, PlayerDeleter>;

// A synth with the soundfont loaded, or nothing; the caller owns both.
Synth loadSynth(fluid_settings_t *settings, const QString &soundFont)
{
    Synth synth(new_fluid_synth(settings));
    if (!synth)
        return {};
    if (fluid_synth_sfload(synth.get(), QFile::encodeName(soundFont).constData(), 1)
        == FLUID_FAILED)
        return {};
    return synth;
}

Player startPlayer(fluid_synth_t *synth, const QByteArray &midi, int loops)
{
    Player player(new_fluid_player(synth));
    if (!player)
        return {};
    if (fluid_player_add_mem(player.get(), midi.constData(), static_cast<size_t>(midi.size()))
        != FLUID_OK)
        return {};
    fluid_player_set_loop(player.get(), loops);
    if (fluid_player_play(player.get()) != FLUID_OK)
        return {};
    return player;
}

std::vector<float> renderTuneLoop(const QByteArray &midi, const QString &soundFont, int sampleRate)
{
    // FluidSynth logs to stderr; a name card maker's user has no use for its messages.
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, discardFluidLog, nullptr);
    });
    if (!QFileInfo(soundFont).isFile() || sampleRate <= 0)
        return {};

    const Settings settings(new_fluid_settings());
    if (!settings)
        return {};
    fluid_settings_setnum(settings.get(), "synth.gain", Gain);
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
    // The player must follow the samples written here, not the wall clock.
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    // Notes that ring past the end of a pass go on into the next one, as in a loop played live.
    fluid_settings_setint(settings.get(), "player.reset-synth", 0);

    const Synth synth = loadSynth(settings.get(), soundFont);
    if (!synth)
        return {};
    // The first pass starts from silence and only warms the synthesizer up; the second starts
    // with the first one's tails, exactly as every later pass would. The third is never heard:
    // its start marks where the second ends.
    constexpr int Passes = 3;
    const Player player = startPlayer(synth.get(), midi, Passes);
    if (!player)
        return {};

    // A broken tune must not render forever: none of ours runs longer than ten minutes.
    const std::size_t limit = std::size_t(sampleRate) * 600;
    constexpr int Block = 64;
    float block[2 * Block];
    std::vector<float> samples;
    int pass = 1;
    int previousTick = 0;
    for (std::size_t rendered = 0; rendered < limit; rendered += Block) {
        if (fluid_player_get_status(player.get()) != FLUID_PLAYER_PLAYING)
            return {};
        if (fluid_synth_write_float(synth.get(), Block, block, 0, 2, block, 1, 2) != FLUID_OK)
            return {};
        // The player runs before each block is rendered, so the block in which the tick falls
        // back already belongs to the next pass.
        const int tick = fluid_player_get_current_tick(player.get());
        if (tick < previousTick) {
            if (++pass > 2)
                return samples;
            // The second pass is as long as the first, give or take a block: one allocation
            // that fits leaves no larger ones behind on the heap.
            samples.reserve((rendered + 2 * Block) * 2);
        }
        previousTick = tick;
        if (pass == 2)
            samples.insert(samples.end(), block, block + 2 * Block);
    }
    return {};
}

const SynthModule module {&renderTuneLoop};
const ModuleEntry entry {ModuleEntry::CurrentAbiVersion, SynthModule::Kind, &module};

} // namespace

extern "C" Q_DECL_EXPORT const ModuleEntry *namecard_module_entry()
{
    return &entry;
}
