#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class AudioOutput;

// The parts of the sound module; each silences the sound libraries before it uses them.

// FluidSynth logs every failed driver and ALSA prints half a dozen lines for a missing card,
// straight to stderr. Neither is of use to someone who only wanted a name card.
void silenceSoundLibraries();

std::unique_ptr<AudioOutput> openDeviceOutput();

std::vector<float> renderTuneLoop(const QByteArray &midi, const QString &soundFont, int sampleRate);
