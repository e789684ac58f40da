#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <thread>
#include <vector>

// Plays a MIDI tune in a loop through FluidSynth for as long as it lives.
//
// Background music is a nicety: without a sound device, a soundfont or a working audio driver
// the program simply stays quiet, with one line on stderr at most.
class BackgroundMusic
{
public:
    explicit BackgroundMusic(QByteArray midi, QString soundFont = defaultSoundFont());
    ~BackgroundMusic();

    BackgroundMusic(const BackgroundMusic &) = delete;
    BackgroundMusic &operator=(const BackgroundMusic &) = delete;

    // Loading the soundfont and opening the audio device take long enough to stall a window, so
    // both happen on a worker thread; this returns at once. Later calls do nothing.
    void start();

    // Named by file: default-GM.sf2 follows whichever General MIDI soundfont the system prefers
    // at the moment, and the tune was balanced for this one.
    static QString defaultSoundFont();

    // One pass of the tune as interleaved stereo floats, up to its end-of-track and no further,
    // so the length is exactly one loop. Empty if the soundfont or the tune cannot be loaded.
    static std::vector<float> renderOffline(
        const QByteArray &midi, const QString &soundFont, int sampleRate = 44100);

private:
    struct Session;

    std::shared_ptr<Session> m_session;
    std::thread m_worker;
};
