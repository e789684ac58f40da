#include "backgroundmusic.h"

#include "audiooutput.h"
#include "soundmodule.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <pthread.h>

namespace {

// Bounds the wait in the destructor. A write waits for the device at most half a second; only a
// wedged audio stack takes longer, and the worker then finishes on its own, holding everything
// it uses.
constexpr auto WorkerGrace = std::chrono::seconds(5);

void report(const char *reason)
{
    std::fprintf(stderr, "namecard: background music is off (%s)\n", reason);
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

    if (!synthModule())
        return report("the synthesizer module is missing");
    // The synthesizer and the soundfont are gone again once the loop is rendered.
    const std::vector<std::int16_t> loop
        = toPcm(renderOffline(midi, soundFont, AudioOutput::SampleRate));
    if (loop.empty())
        return report("cannot read the tune");
    // The soundfont and the synthesizer's buffers are freed by now; hand their pages back rather
    // than keep them for the rest of the run.
    malloc_trim(0);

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
    m_session->openOutput = openOutput ? std::move(openOutput) : OutputOpener(&openAudioOutput);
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
    // The worker holds its own reference so that a detached worker never outlives its data.
    m_worker = std::thread([session = m_session] {
        // Named so that its share of the program's time can be told apart (bench/idle_cost.sh).
        pthread_setname_np(pthread_self(), "namecard-tune");
        session->run();
    });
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
    const SynthModule *module = synthModule();
    return module ? module->renderLoop(midi, soundFont, sampleRate) : std::vector<float>();
}
