/*
 * Checks the committed background tune and the player that plays it. A MIDI reader of its own
 * walks the file once, collecting tempo, meter, instruments, note counts and where the track ends,
 * and throws on malformed bytes. The tests require an eight-bar loop at 70 beats per minute and
 * compare the generator's output with the file byte for byte. They render the tune offline to
 * check loudness, gaps, clipping and the loop seam, and drive BackgroundMusic with fake or failing
 * audio outputs while capturing stderr.
 */
#include "backgroundmusic.h"
#include "buildpaths.h"
#include "fakeaudio.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Ticks per quarter note; the file's division must equal it.
constexpr int TicksPerQuarter = 120;
// 8 bars × 4 quarters × 120 ticks = 3840, the tick at which the track must end.
constexpr int LoopTicks = 8 * 4 * TicksPerQuarter;
// 32 quarters at 70 per minute: 1920 / 70 ≈ 27.43 s, which at 44100 Hz is exactly 1,209,600
// frames.
constexpr double LoopSeconds = 32 * 60.0 / 70.0;
constexpr int SampleRate = 44100;

QByteArray committedTune()
{
    return readFileBytes(buildPath("NAMECARD_TUNE_FILE"));
}

// What the checks need to know about a Standard MIDI File, read independently of the generator
// so that a mistake in its writer cannot hide itself.
struct MidiFacts
{
    // -1 marks a value not yet read; endOfTrackTick and lastEventTick keep it when no such event
    // appears.
    int format = -1;
    int tracks = -1;
    int division = -1;
    std::vector<int> tempos; // microseconds per quarter note
    std::vector<std::pair<int, int>> meters; // numerator, denominator
    std::map<int, int> programs; // channel -> program
    std::map<int, int> notesPerChannel;
    int endOfTrackTick = -1;
    int lastEventTick = -1;
    // Set when any event follows an end-of-track event.
    bool eventsAfterEnd = false;
    // Strikes still sounding when a track's bytes run out.
    int unendedNotes = 0;
    // Releases that fall after LoopTicks.
    int notesEndingPastLoop = 0;
};

// Reads with a single cursor, m_pos, and every byte passes through byte(), so running off the data
// throws rather than reading past it.
class MidiReader
{
public:
    explicit MidiReader(const QByteArray &data)
        : m_data(data)
    { }

    MidiFacts read()
    {
        MidiFacts facts;
        // The order is fixed: the header chunk with a length of exactly 6, then exactly the
        // declared number of tracks, and no bytes after them.
        expect("MThd");
        if (readBig(4) != 6)
            throw std::runtime_error("odd header length");
        facts.format = readBig(2);
        facts.tracks = readBig(2);
        facts.division = readBig(2);
        for (int track = 0; track < facts.tracks; ++track)
            readTrack(facts);
        if (m_pos != m_data.size())
            throw std::runtime_error("bytes after the last track");
        return facts;
    }

private:
    void readTrack(MidiFacts &facts)
    {
        expect("MTrk");
        const int length = readBig(4);
        // The declared length fixes where the track stops; the last event must end exactly there.
        const qsizetype end = m_pos + length;
        if (end > m_data.size())
            throw std::runtime_error("track runs past the file");
        // Ticks restart at zero for each track and grow by each event's delta.
        int tick = 0;
        int runningStatus = 0;
        std::map<std::pair<int, int>, int> sounding; // channel, pitch -> count
        while (m_pos < end) {
            tick += readVariable();
            if (facts.endOfTrackTick >= 0)
                facts.eventsAfterEnd = true;
            int status = byte(m_pos);
            // A byte with the high bit set starts a new status; otherwise the event reuses the
            // last channel status, so after 90 3C 64 the bytes 3C 00 (after their delta) read as a
            // note-on of pitch 60 with velocity 0.
            if (status & 0x80)
                ++m_pos;
            else if (runningStatus)
                status = runningStatus;
            else
                throw std::runtime_error("data byte without a status");

            // Meta events are a type byte, a variable-length size and a payload; they leave
            // runningStatus unchanged.
            if (status == 0xff) {
                const int type = next();
                const int length = readVariable();
                const QByteArray payload = m_data.mid(m_pos, length);
                m_pos += length;
                // Tempo is three big-endian bytes of microseconds per quarter note; 857143 gives
                // 60e6 / 857143 ≈ 70.0 beats per minute.
                if (type == 0x51 && length == 3)
                    facts.tempos.push_back(
                        (byte(payload, 0) << 16) | (byte(payload, 1) << 8) | byte(payload, 2));
                // The time signature's second byte is a power of two, so 2 stores denominator 4.
                if (type == 0x58 && length == 4)
                    facts.meters.emplace_back(byte(payload, 0), 1 << byte(payload, 1));
                if (type == 0x2f)
                    facts.endOfTrackTick = tick;
                else
                    facts.lastEventTick = tick;
                continue;
            }
            if (status == 0xf0 || status == 0xf7) {
                m_pos += readVariable();
                facts.lastEventTick = tick;
                continue;
            }

            runningStatus = status;
            facts.lastEventTick = tick;
            const int kind = status & 0xf0;
            const int channel = status & 0x0f;
            const int first = next();
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other
            // channel messages carry two.
            const int second = (kind == 0xc0 || kind == 0xd0) ? 0 : next();
            if (kind == 0xc0)
                facts.programs[channel] = first;
            if (kind == 0x90 && second > 0) {
                ++facts.notesPerChannel[channel];
                ++sounding[{channel, first}];
            } else if (kind == 0x80 || (kind == 0x90 && second == 0)) {
                // A note-on with velocity 0 counts as a release; releasing a pitch more often than
                // it was struck throws.
                if (--sounding[{channel, first}] < 0)
                    throw std::runtime_error("note released that was never struck");
                if (tick > LoopTicks)
                    ++facts.notesEndingPastLoop;
            }
        }
        if (m_pos != end)
            throw std::runtime_error("last event overruns its track");
        // Whatever is still counted as sounding at the track's end adds to unendedNotes.
        for (const auto &[key, count] : sounding)
            facts.unendedNotes += count;
    }

    static int byte(const QByteArray &bytes, qsizetype at)
    {
        if (at >= bytes.size())
            throw std::runtime_error("unexpected end of data");
        // The cast keeps bytes at 0 to 255, so 0xFF reads as 255, not -1.
        return static_cast<unsigned char>(bytes[at]);
    }
    int byte(qsizetype at) const { return byte(m_data, at); }
    int next() { return byte(m_pos++); }

    int readBig(int bytes)
    {
        int value = 0;
        // Big-endian: 00 00 00 06 gives 6.
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | next();
        return value;
    }

    int readVariable()
    {
        int value = 0;
        // Seven bits per byte, high bit meaning more follow: 81 00 gives 128; a fifth byte throws.
        for (int i = 0; i < 4; ++i) {
            const int b = next();
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80))
                return value;
        }
        throw std::runtime_error("variable-length quantity longer than four bytes");
    }

    void expect(const char *tag)
    {
        // Near the end mid returns fewer than four bytes, which also mismatches and throws.
        if (m_data.mid(m_pos, 4) != QByteArray(tag))
            throw std::runtime_error(std::string("missing chunk ") + tag);
        m_pos += 4;
    }

    // Held by reference, so the array must outlive the reader; a temporary lasts only through the
    // expression that calls read().
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

double rms(const std::vector<float> &samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    // An empty range gives 0 rather than dividing by zero.
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

int countLines(const std::string &text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(BackgroundTune, CommittedFileIsAnEightBarLoopAtSeventyBeatsPerMinute)
{
    const QByteArray data = committedTune();
    ASSERT_FALSE(data.isEmpty()) << buildPath("NAMECARD_TUNE_FILE").toStdString();
    MidiFacts facts;
    ASSERT_NO_THROW(facts = MidiReader(data).read());

    EXPECT_EQ(facts.format, 0);
    EXPECT_EQ(facts.tracks, 1);
    EXPECT_EQ(facts.division, TicksPerQuarter);
    ASSERT_EQ(facts.tempos.size(), 1u);
    EXPECT_NEAR(60e6 / facts.tempos.front(), 70.0, 0.001);
    ASSERT_EQ(facts.meters.size(), 1u);
    EXPECT_EQ(facts.meters.front(), std::make_pair(4, 4));

    // The loop keeps the beat only if the track ends exactly on the bar line.
    EXPECT_EQ(facts.endOfTrackTick, LoopTicks);
    EXPECT_FALSE(facts.eventsAfterEnd);
    EXPECT_LE(facts.lastEventTick, LoopTicks);
    EXPECT_EQ(facts.unendedNotes, 0);
    EXPECT_EQ(facts.notesEndingPastLoop, 0);
}

TEST(BackgroundTune, CommittedFileUsesFourPitchedInstrumentsAndDrums)
{
    const MidiFacts facts = MidiReader(committedTune()).read();
    std::set<int> pitchedInstruments;
    std::set<int> pitchedChannels;
    // Channel 9 is the General MIDI percussion channel, so it is left out of the pitched counts;
    // every other channel that chooses a program must strike more than 8 notes.
    for (const auto &[channel, program] : facts.programs) {
        if (channel == 9)
            continue;
        pitchedChannels.insert(channel);
        pitchedInstruments.insert(program);
        EXPECT_GT(facts.notesPerChannel.count(channel) ? facts.notesPerChannel.at(channel) : 0, 8)
            << "channel " << channel << " has an instrument but hardly plays";
    }
    EXPECT_GE(pitchedChannels.size(), 4u);
    EXPECT_GE(pitchedInstruments.size(), 4u);
    ASSERT_TRUE(facts.notesPerChannel.count(9));
    // 32 strikes is one per beat on average across 8 bars of 4.
    EXPECT_GE(facts.notesPerChannel.at(9), 32) << "the drums should keep time in every bar";
    for (const auto &[channel, notes] : facts.notesPerChannel)
        EXPECT_TRUE(channel == 9 || facts.programs.count(channel))
            << "channel " << channel << " plays without choosing an instrument";
}

TEST(BackgroundTune, GeneratorReproducesTheCommittedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess generator;
    generator.start(buildPath("NAMECARD_MAKE_TUNE"), {dir.path()});
    // The generator gets the temporary folder as its only argument and up to 60 seconds to write
    // into it.
    ASSERT_TRUE(generator.waitForFinished(60'000));
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    QFile made(dir.filePath(QString::fromUtf8("背景曲.mid")));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray bytes = made.readAll();
    // Sizes are compared first, so a length mismatch shows both numbers before the plain byte
    // check.
    EXPECT_EQ(bytes.size(), committedTune().size());
    EXPECT_TRUE(bytes == committedTune()) << "run make_tune on assets/tune and commit the result";
}

TEST(BackgroundTune, RendersOneLoopOfSoundWithoutGapsOrClipping)
{
    const std::vector<float> samples = BackgroundMusic::renderOffline(
        committedTune(), BackgroundMusic::defaultSoundFont(), SampleRate);
    ASSERT_FALSE(samples.empty());
    // Samples are interleaved stereo, left then right, so the count is even and one second is 2 ×
    // 44100 floats.
    ASSERT_EQ(samples.size() % 2, 0u);

    const double seconds = double(samples.size()) / 2 / SampleRate;
    // About 27.43 s means about 2,419,200 floats; half a second either way is allowed.
    EXPECT_NEAR(seconds, LoopSeconds, 0.5);

    EXPECT_GT(rms(samples, 0, samples.size()), 0.02);
    // Every second of the loop carries sound: a gap would be heard each time round.
    const std::size_t second = 2 * SampleRate;
    // Whole one-second windows of 88200 floats each; a shorter remainder at the end is not
    // checked.
    for (std::size_t from = 0; from + second <= samples.size(); from += second)
        EXPECT_GT(rms(samples, from, from + second), 0.005) << "quiet at " << from / second << " s";

    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    // Any sample reaching 1.0 in magnitude counts as clipping.
    EXPECT_LT(peak, 1.0f) << "the tune clips";
}

// The largest step between neighbouring samples of one channel that the music itself makes,
// leaving out the rarest one in a thousand.
float ordinaryStep(const std::vector<float> &samples, int channel)
{
    std::vector<float> steps;
    // Stepping by 2 from 2 + channel compares each sample with the previous one of the same
    // channel.
    for (std::size_t i = 2 + channel; i < samples.size(); i += 2)
        steps.push_back(std::abs(samples[i] - samples[i - 2]));
    // The element at 999/1000 of the sorted steps: of 1000 steps, index 999, the largest, is the
    // one left out.
    const auto at = steps.begin() + std::ptrdiff_t(steps.size() * 999 / 1000);
    std::nth_element(steps.begin(), at, steps.end());
    return *at;
}

TEST(BackgroundTune, LoopJoinsWithoutAGapOrAClick)
{
    const std::vector<float> samples = BackgroundMusic::renderOffline(
        committedTune(), BackgroundMusic::defaultSoundFont(), SampleRate);
    ASSERT_GT(samples.size(), 4u * SampleRate);

    // One loop to the block: the beat stays in time however often it goes round.
    EXPECT_NEAR(double(samples.size()) / 2, LoopSeconds * SampleRate, 64);

    for (int channel = 0; channel < 2; ++channel) {
        // The first sample of a channel against its last (index size - 2 + channel): the jump
        // heard when playback wraps.
        const float seam
            = std::abs(samples[std::size_t(channel)] - samples[samples.size() - 2 + channel]);
        EXPECT_LE(seam, ordinaryStep(samples, channel)) << "click at the seam, channel " << channel;
    }
    // The last pass's notes still ring as the loop begins again; starting from silence would
    // leave a hole at every turn.
    const std::size_t tenMs = 2 * SampleRate / 100;
    // tenMs is 882 floats, 441 frames; the first 10 ms must carry more than a fifth of the RMS of
    // the last 10 ms.
    EXPECT_GT(rms(samples, 0, tenMs), 0.2 * rms(samples, samples.size() - tenMs, samples.size()));
}

template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    // Polls every 5 ms on a steady clock and returns false once the limit, 20 s by default, has
    // passed.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(BackgroundMusicPlayer, WithoutASoundDeviceTheSoundFontIsNeverLoaded)
{
    // A soundfont that would fail to load: had the player tried, it would say so.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile broken(dir.filePath(QStringLiteral("broken.sf2")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("RIFF not a soundfont");
    broken.close();

    // Atomic because it is read here while the player may increment it elsewhere.
    std::atomic<int> attempts = 0;
    testing::internal::CaptureStderr();
    {
        // The factory counts its calls and returns an empty output.
        BackgroundMusic music(committedTune(), broken.fileName(), [&] {
            ++attempts;
            return std::unique_ptr<AudioOutput>();
        });
        music.start();
        EXPECT_TRUE(waitFor([&] { return attempts > 0; }));
        // The extra 50 ms leaves time for a second attempt or a second message to show before the
        // counts are checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Read only after the block has destroyed the player, so all it printed is captured.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(countLines(err), 1) << err;
    EXPECT_NE(err.find("no audio output"), std::string::npos) << err;
}

TEST(BackgroundMusicPlayer, PlaysTheLoopRoundAndRoundAndPausesWithoutLosingItsPlace)
{
    const std::vector<float> loop = BackgroundMusic::renderOffline(
        committedTune(), BackgroundMusic::defaultSoundFont(), AudioOutput::SampleRate);
    ASSERT_FALSE(loop.empty());

    const auto shared = std::make_shared<FakeDevice>();
    FakeDevice &device = *shared;
    // A third of the loop: the device accepts no more until capacity is raised.
    const std::size_t firstPart = loop.size() / 3;
    device.capacity = firstPart;
    testing::internal::CaptureStderr();
    {
        BackgroundMusic music(committedTune(), BackgroundMusic::defaultSoundFont(),
            [shared] { return std::make_unique<FakeOutput>(shared); });
        music.start();
        ASSERT_TRUE(waitFor([&] { return device.writtenSize() >= firstPart; }));

        // Off lets go of the device; nothing is written meanwhile.
        music.setEnabled(false);
        EXPECT_FALSE(music.isEnabled());
        ASSERT_TRUE(waitFor([&] { return device.openNow() == 0; }));
        const std::size_t whenOff = device.writtenSize();
        {
            // Capacity is changed under the device's mutex, which the writer shares.
            std::lock_guard lock(device.mutex);
            device.capacity = loop.size() + loop.size() / 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Nothing may reach the device while off, even though it now has room.
        EXPECT_EQ(device.writtenSize(), whenOff);

        music.setEnabled(true);
        // One and a half loops, so the written data crosses the seam after the pause.
        ASSERT_TRUE(waitFor([&] { return device.writtenSize() >= loop.size() + loop.size() / 2; }));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    // Two opens, one per enable, and none left open after destruction.
    EXPECT_EQ(device.opened, 2);
    EXPECT_EQ(device.open, 0);

    // What reached the device is the loop, sample for sample, over the pause and the seam.
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < device.written.size(); ++i) {
        // Device samples are the floats scaled by 32767; i % loop.size() checks the wrap back to
        // the loop's start.
        const float expected = loop[i % loop.size()] * 32767.0f;
        if (std::abs(device.written[i] - expected) > 1.0f)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(BackgroundTune, RenderingWithoutSoundFontGivesNothing)
{
    EXPECT_TRUE(
        BackgroundMusic::renderOffline(committedTune(), QStringLiteral("/nonexistent/x.sf2"))
            .empty());
}

TEST(BackgroundTune, RenderingGarbageGivesNothing)
{
    EXPECT_TRUE(BackgroundMusic::renderOffline(
        QByteArray("MThd not really a tune"), BackgroundMusic::defaultSoundFont())
                    .empty());
}

TEST(BackgroundMusicPlayer, MissingSoundFontSaysSoOnceAndStops)
{
    testing::internal::CaptureStderr();
    {
        // A missing soundfont path must produce exactly one line that mentions background music.
        BackgroundMusic music(committedTune(), QStringLiteral("/nonexistent/soundfont.sf2"));
        music.start();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(err), 1) << err;
    EXPECT_NE(err.find("background music"), std::string::npos) << err;
}

TEST(BackgroundMusicPlayer, DestroyedRightAfterStart)
{
    testing::internal::CaptureStderr();
    {
        BackgroundMusic music(committedTune());
        music.start();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Destroying straight after start allows at most one line.
    EXPECT_LE(countLines(err), 1) << err;
}

TEST(BackgroundMusicPlayer, NeverStartedIsHarmless)
{
    // Passes when constructing and destroying without start returns.
    BackgroundMusic music(committedTune());
}

TEST(BackgroundMusicPlayer, RunsQuietlyWhereverItEndsUp)
{
    // Long enough for the worker to load the soundfont and try every audio output: on a machine
    // without sound that is the path where the sound libraries would otherwise print a screenful.
    testing::internal::CaptureStderr();
    {
        BackgroundMusic music(committedTune());
        music.start();
        // A second start on a running player.
        music.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LE(countLines(err), 1) << err;
    // At most one line, and none from ALSA, the Linux sound library.
    EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
}

} // namespace

int main(int argc, char **argv)
{
    // QProcess wants an application object to run the generator.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
