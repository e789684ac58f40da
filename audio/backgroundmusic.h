#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class AudioOutput;

// Plays a MIDI tune in a loop for as long as it lives.
//
// The tune is rendered once to samples and the loop is played from that buffer with a long
// queue, so that at rest neither this process nor the sound server wakes more than a few times
// a second. Background music is a nicety: without a sound device, a soundfont or a working
// audio driver the program simply stays quiet, with one line on stderr at most.
class BackgroundMusic
{
public:
    using OutputOpener = std::function<std::unique_ptr<AudioOutput>()>;

    explicit BackgroundMusic(
        QByteArray midi, QString soundFont = defaultSoundFont(), OutputOpener openOutput = {});
    ~BackgroundMusic();

    BackgroundMusic(const BackgroundMusic &) = delete;
    BackgroundMusic &operator=(const BackgroundMusic &) = delete;

    // Opening the audio device and rendering the tune take long enough to stall a window, so
    // both happen on a worker thread; this returns at once. Later calls do nothing.
    void start();

    // Off lets go of the sound device within half a second; on plays on from where the tune
    // stopped. Returns at once either way.
    void setEnabled(bool on);
    bool isEnabled() const;

    // Named by file: default-GM.sf2 follows whichever General MIDI soundfont the system prefers
    // at the moment, and the tune was balanced for this one.
    static QString defaultSoundFont();

    // One pass of the tune as interleaved stereo floats, exactly as long as one loop, taken from
    // the second of several passes played on without a break: it begins with the notes of the
    // pass before still ringing, so played round and round it joins without a seam. Empty if
    // the soundfont or the tune cannot be loaded.
    static std::vector<float> renderOffline(
        const QByteArray &midi, const QString &soundFont, int sampleRate = 44100);

private:
    struct Session;

    std::shared_ptr<Session> m_session;
    std::thread m_worker;
};
