#include "audiooutput.h"
#include "moduleentry.h"
#include "soundmodules.h"

#include <alsa/asoundlib.h>
#include <mutex>
#include <pulse/error.h>
#include <pulse/simple.h>

namespace {

extern "C" void discardAlsaError(const char *, int, const char *, int, const char *, ...) { }

// How much sound is queued ahead. The server tops up the device from the queue; the longer it
// is, the less often anyone has to wake up. Half a second keeps toggling the tune responsive.
constexpr std::uint32_t QueuedMicroseconds = 2'000'000;
constexpr std::uint32_t RefillMicroseconds = 500'000;

constexpr std::uint32_t bytesFor(std::uint32_t microseconds)
{
    return std::uint32_t(std::uint64_t(AudioOutput::SampleRate) * microseconds / 1'000'000)
        * AudioOutput::Channels * sizeof(std::int16_t);
}

class PulseOutput final : public AudioOutput
{
public:
    explicit PulseOutput(pa_simple *stream)
        : m_stream(stream)
    { }
    ~PulseOutput() override { pa_simple_free(m_stream); }

    static std::unique_ptr<AudioOutput> open()
    {
        const pa_sample_spec format {PA_SAMPLE_S16LE, SampleRate, Channels};
        pa_buffer_attr attributes;
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = bytesFor(QueuedMicroseconds);
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = bytesFor(RefillMicroseconds);
        attributes.fragsize = std::uint32_t(-1);
        int error = 0;
        pa_simple *stream = pa_simple_new(nullptr, "namecard", PA_STREAM_PLAYBACK, nullptr,
            "background music", &format, nullptr, &attributes, &error);
        if (!stream)
            return {};
        return std::make_unique<PulseOutput>(stream);
    }

    bool write(std::span<const std::int16_t> interleaved) override
    {
        int error = 0;
        return pa_simple_write(m_stream, interleaved.data(), interleaved.size_bytes(), &error) == 0;
    }

private:
    pa_simple *m_stream;
};

class AlsaOutput final : public AudioOutput
{
public:
    explicit AlsaOutput(snd_pcm_t *pcm)
        : m_pcm(pcm)
    { }
    ~AlsaOutput() override
    {
        snd_pcm_drop(m_pcm);
        snd_pcm_close(m_pcm);
    }

    static std::unique_ptr<AudioOutput> open()
    {
        snd_pcm_t *pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return {};
        // ALSA makes four periods of the buffer: one wake-up every half second.
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, Channels,
                SampleRate, 1, QueuedMicroseconds)
            < 0) {
            snd_pcm_close(pcm);
            return {};
        }
        return std::make_unique<AlsaOutput>(pcm);
    }

    bool write(std::span<const std::int16_t> interleaved) override
    {
        const std::int16_t *data = interleaved.data();
        snd_pcm_uframes_t frames = interleaved.size() / Channels;
        while (frames > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, data, frames);
            if (written < 0)
                written = snd_pcm_recover(m_pcm, int(written), 1) < 0 ? -1 : 0;
            if (written < 0)
                return false;
            data += written * Channels;
            frames -= snd_pcm_uframes_t(written);
        }
        return true;
    }

private:
    snd_pcm_t *m_pcm;
};

std::unique_ptr<AudioOutput> openDeviceOutput()
{
    // ALSA prints half a dozen lines for a missing card, straight to stderr: of no use to someone
    // who only wanted a name card.
    static std::once_flag silenced;
    std::call_once(silenced, [] { snd_lib_error_set_handler(discardAlsaError); });
    if (auto output = PulseOutput::open())
        return output;
    return AlsaOutput::open();
}

const AudioModule module {&openDeviceOutput};
const ModuleEntry entry {ModuleEntry::CurrentAbiVersion, AudioModule::Kind, &module};

} // namespace

extern "C" Q_DECL_EXPORT const ModuleEntry *namecard_module_entry()
{
    return &entry;
}
