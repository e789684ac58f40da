#include "backgroundmusic.h"

#include "audiooutput.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fluidsynth.h>
#include <mutex>

namespace {

// Quiet enough to sit behind the user's own work.
constexpr double Gain = 0.5;

// Bounds the wait in the destructor. A write waits for the device at most half a second; only a
// wedged audio stack takes longer, and the worker then finishes on its own, holding everything
// it uses.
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

// The loop as the device takes it. Rounding, not dithering: the tune is far above the noise
// floor of 16 bits.
std::vector<std::int16_t> toPcm(const std::vector<float> &samples)
{
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    });
    return pcm;
}

// A tenth of a second: the worker checks for off and stop between two of these.
constexpr std::size_t ChunkSamples = AudioOutput::SampleRate / 10 * AudioOutput::Channels;

} // namespace

struct BackgroundMusic::Session
{
    QByteArray midi;
    QString soundFont;
    OutputOpener openOutput;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopRequested = false;
    bool enabled = true;
    bool finished = false;

    // Waits while the tune is off; false once it is to stop.
    bool waitUntilOn()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopRequested || enabled; });
        return !stopRequested;
    }

    bool isOn()
    {
        std::lock_guard lock(mutex);
        return enabled && !stopRequested;
    }

    void play();
    void run();
};

void BackgroundMusic::Session::play()
{
    if (!QFileInfo(soundFont).isFile())
        return report("soundfont not found");
    if (!waitUntilOn())
        return;

    // The device comes first: without one, the soundfont is never loaded and the synthesizer
    // never started.
    std::unique_ptr<AudioOutput> output = openOutput();
    if (!output)
        return report("no audio output");

    // The synthesizer and the soundfont are gone again once the loop is rendered.
    const std::vector<std::int16_t> loop
        = toPcm(renderOffline(midi, soundFont, AudioOutput::SampleRate));
    if (loop.empty())
        return report("cannot read the tune");

    std::size_t position = 0;
    for (;;) {
        if (!isOn()) {
            // Off: the device goes, so that nothing is queued or woken while the tune is silent.
            output.reset();
            if (!waitUntilOn())
                return;
            output = openOutput();
            if (!output)
                return report("no audio output");
        }
        const std::size_t count = std::min(ChunkSamples, loop.size() - position);
        if (!output->write({loop.data() + position, count}))
            return report("the audio output went away");
        position = (position + count) % loop.size();
    }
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

BackgroundMusic::BackgroundMusic(QByteArray midi, QString soundFont, OutputOpener openOutput)
    : m_session(std::make_shared<Session>())
{
    m_session->midi = std::move(midi);
    m_session->soundFont = std::move(soundFont);
    m_session->openOutput = openOutput ? std::move(openOutput) : OutputOpener(&AudioOutput::open);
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

void BackgroundMusic::setEnabled(bool on)
{
    {
        std::lock_guard lock(m_session->mutex);
        m_session->enabled = on;
    }
    m_session->changed.notify_all();
}

bool BackgroundMusic::isEnabled() const
{
    std::lock_guard lock(m_session->mutex);
    return m_session->enabled;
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
        if (tick < previousTick && ++pass > 2)
            return samples;
        previousTick = tick;
        if (pass == 2)
            samples.insert(samples.end(), block, block + 2 * Block);
    }
    return {};
}
