#include "backgroundmusic.h"

#include <QFile>
#include <QFileInfo>
#include <alsa/asoundlib.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fluidsynth.h>
#include <mutex>

namespace {

// Quiet enough to sit behind the user's own work.
constexpr double Gain = 0.5;

// PulseAudio first: on a desktop it is there (PipeWire serves it too) and it fails without a
// word when it is not. Plain ALSA comes second for machines without a sound server.
constexpr const char *AudioDrivers[] = {"pulseaudio", "alsa"};

// Bounds the wait in the destructor. Only a wedged audio stack takes longer; the worker then
// finishes on its own, holding everything it uses.
constexpr auto WorkerGrace = std::chrono::seconds(5);

void discardFluidLog(int, const char *, void *) { }

extern "C" void discardAlsaError(const char *, int, const char *, int, const char *, ...) { }

// FluidSynth logs every failed driver and ALSA prints half a dozen lines for a missing card,
// straight to stderr. Neither is of use to someone who only wanted a name card.
void silenceSoundLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, discardFluidLog, nullptr);
        snd_lib_error_set_handler(discardAlsaError);
    });
}

void report(const char *reason)
{
    std::fprintf(stderr, "namecard: background music is off (%s)\n", reason);
}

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
struct DriverDeleter
{
    void operator()(fluid_audio_driver_t *driver) const { delete_fluid_audio_driver(driver); }
};

using Settings = std::unique_ptr<fluid_settings_t, SettingsDeleter>;
using Synth = std::unique_ptr<fluid_synth_t, SynthDeleter>;
using Player = std::unique_ptr<fluid_player_t, PlayerDeleter>;
using Driver = std::unique_ptr<fluid_audio_driver_t, DriverDeleter>;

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

// Renders one block so that the player reads the tune, and reports whether it found any music.
// An endlessly looping player that cannot load its tune, or whose tune lasts no time at all,
// retries within a single audio callback forever, and then nothing could stop it any more.
bool tunePlays(fluid_synth_t *synth, const QByteArray &midi)
{
    const Player probe = startPlayer(synth, midi, 1);
    if (!probe)
        return false;
    float block[2 * 64];
    fluid_synth_write_float(synth, 64, block, 0, 2, block, 1, 2);
    const bool plays = fluid_player_get_status(probe.get()) == FLUID_PLAYER_PLAYING
        && fluid_player_get_total_ticks(probe.get()) > 0;
    fluid_synth_system_reset(synth);
    return plays;
}

} // namespace

struct BackgroundMusic::Session
{
    QByteArray midi;
    QString soundFont;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopRequested = false;
    bool finished = false;

    bool shouldStop()
    {
        std::lock_guard lock(mutex);
        return stopRequested;
    }

    void play();
    void run();
};

void BackgroundMusic::Session::play()
{
    if (!QFileInfo(soundFont).isFile())
        return report("soundfont not found");

    Settings settings(new_fluid_settings());
    if (!settings)
        return report("cannot set up the synthesizer");
    fluid_settings_setnum(settings.get(), "synth.gain", Gain);

    const Synth synth = loadSynth(settings.get(), soundFont);
    if (!synth)
        return report("cannot load the soundfont");
    if (shouldStop())
        return;

    if (!tunePlays(synth.get(), midi))
        return report("cannot read the tune");
    const Player player = startPlayer(synth.get(), midi, -1);
    if (!player)
        return report("cannot read the tune");

    // Declared last so that it is torn down first: once the driver is gone nothing renders any
    // more, and the player and the synth can go without a race.
    Driver driver;
    for (const char *name : AudioDrivers) {
        if (shouldStop())
            return;
        if (fluid_settings_setstr(settings.get(), "audio.driver", name) != FLUID_OK)
            continue;
        driver.reset(new_fluid_audio_driver(settings.get(), synth.get()));
        if (driver)
            break;
    }
    if (!driver)
        return report("no audio output");

    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return stopRequested; });
}

void BackgroundMusic::Session::run()
{
    play();
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

BackgroundMusic::BackgroundMusic(QByteArray midi, QString soundFont)
    : m_session(std::make_shared<Session>())
{
    m_session->midi = std::move(midi);
    m_session->soundFont = std::move(soundFont);
}

BackgroundMusic::~BackgroundMusic()
{
    if (!m_worker.joinable())
        return;
    std::unique_lock lock(m_session->mutex);
    m_session->stopRequested = true;
    m_session->changed.notify_all();
    const bool finished
        = m_session->changed.wait_for(lock, WorkerGrace, [this] { return m_session->finished; });
    lock.unlock();
    if (finished)
        m_worker.join();
    else
        m_worker.detach();
}

void BackgroundMusic::start()
{
    if (m_worker.joinable())
        return;
    silenceSoundLibraries();
    // The worker holds its own reference so that a detached worker never outlives its data.
    m_worker = std::thread([session = m_session] { session->run(); });
}

QString BackgroundMusic::defaultSoundFont()
{
    return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

std::vector<float> BackgroundMusic::renderOffline(
    const QByteArray &midi, const QString &soundFont, int sampleRate)
{
    silenceSoundLibraries();
    if (!QFileInfo(soundFont).isFile() || sampleRate <= 0)
        return {};

    const Settings settings(new_fluid_settings());
    if (!settings)
        return {};
    fluid_settings_setnum(settings.get(), "synth.gain", Gain);
    fluid_settings_setnum(settings.get(), "synth.sample-rate", sampleRate);
    // The player must follow the samples written here, not the wall clock.
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");

    const Synth synth = loadSynth(settings.get(), soundFont);
    if (!synth)
        return {};
    // Two rounds, so that the end of the first is marked by the player starting over, exactly as
    // it does when it loops for real; a single round would run on until the last note faded.
    const Player player = startPlayer(synth.get(), midi, 2);
    if (!player)
        return {};

    // A broken tune must not render forever: none of ours runs longer than ten minutes.
    const std::size_t limit = std::size_t(sampleRate) * 2 * 600;
    constexpr int Block = 64;
    float block[2 * Block];
    std::vector<float> samples;
    int previousTick = 0;
    while (
        fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING && samples.size() < limit) {
        if (fluid_synth_write_float(synth.get(), Block, block, 0, 2, block, 1, 2) != FLUID_OK)
            return {};
        // The player runs before each block is rendered, so the block in which the tick falls
        // back already belongs to the second round.
        const int tick = fluid_player_get_current_tick(player.get());
        if (tick < previousTick)
            return samples;
        previousTick = tick;
        samples.insert(samples.end(), block, block + 2 * Block);
    }
    return {};
}
