#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// Picture files made by the tests, written with the formats' own libraries (libpng, libjpeg)
// row by row, so that huge pictures cost no huge image in memory.
namespace picturefiles {

// A sample value for (x, y, channel), 0..65535 for 16-bit files and 0..(2^depth - 1) otherwise.
using Samples = std::function<int(int x, int y, int channel)>;

struct PngLayout
{
    int width = 37;
    int height = 23;
    int colourType = 2; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // The transparent grey / colour / palette alpha set, written as a tRNS chunk.
    bool transparentColour = false;
};
// A checkerboard of 64-pixel squares when no samples are given.
QByteArray png(const PngLayout &layout, const Samples &samples = {});

struct JpegLayout
{
    int width = 64;
    int height = 48;
    int components = 3; // 1 grey, 3 YCbCr, 4 Adobe CMYK
    bool progressive = false;
    int quality = 90;
    // EXIF orientation 1..8; 0 writes no EXIF block.
    int orientation = 0;
};
// Samples 0..255 per component; a smooth pattern when none is given.
QByteArray jpeg(const JpegLayout &layout, const Samples &samples = {});

// The JPEG with its last scan written again and again: each copy is a pass over the image.
QByteArray withLastScanRepeated(const QByteArray &jpeg, int times);

// A GIF of a few dozen bytes that declares a logical screen of width × height and holds one
// frame of frameWidth × frameHeight with a single pixel of data.
QByteArray gifWithScreen(int width, int height, int frameWidth = 1, int frameHeight = 1);

// Animated GIFs that are slow to read whatever bounds them: one that declares a side × side screen
// and holds frames of one pixel each (each decoded as the whole screen), and one of frames of
// side × side noise in four colours.
QByteArray gifOfTinyFrames(int side, int frames);
QByteArray gifOfNoiseFrames(int side, int frames);

bool writeFile(const QString &path, const QByteArray &bytes);

// An avatar file that costs a decoder much: a large photo, or a file made to hurt.
struct DemandingFile
{
    const char *name;
    std::function<QByteArray()> make;
};
// The ones the tests and the benchmarks try, largest photos first, then the hostile ones.
const std::vector<DemandingFile> &demandingAvatarFiles();
// The one with this name; a file of no bytes when there is none.
QByteArray demandingAvatarFile(const char *name);

// The same PNG file with its image data inflating tailBytes of zeros past the last row (one
// IDAT chunk holds it all; every other chunk stays where it was). A few megabytes of file can
// hold gigabytes of such a tail.
QByteArray withInflatingTail(const QByteArray &png, qint64 tailBytes);

} // namespace picturefiles
