#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>
#include <optional>
#include <vector>

// The decoders of the avatar formats that few avatars come in (WebP, HEIC and AVIF, TIFF, SVG)
// are built on libraries that read whole files the user names: they run in the decoding
// helper, a program of their own (helperdecoding.h), never in the window's process. Telling
// the formats apart needs none of them (pictureformats.h).

namespace imaging {

// What a WebP file's header says, read without decoding.
struct WebpHeader
{
    // The canvas of an animation, the picture's size otherwise.
    QSize size;
    bool animated = false;
    // A lossless picture is decoded whole before any scaling; a lossy one row by row.
    bool lossless = false;
};

struct WebpFrames
{
    // Each frame of the animation stretched to the box, premultiplied ARGB32.
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
};

struct HeifHeader
{
    // The primary picture's size as shown, turned upright.
    QSize size;
    bool alpha = false;
};

struct TiffHeader
{
    // The first page's size.
    QSize size;
    // What libtiff holds at once to give rows: one strip or one row of tiles, decoded.
    qint64 bufferBytes = 0;
    // Rows read in one band.
    int bandRows = 0;
};

// Each decoder as its header in modules/pictures describes it.
struct FormatDecoders
{
    std::optional<WebpHeader> (*readWebpHeader)(const QByteArray &bytes);
    QImage (*decodeWebp)(const QByteArray &bytes, QSize decodedSize, std::chrono::milliseconds time,
        DecodeProblem &problem);
    WebpFrames (*readWebpFrames)(
        const QByteArray &bytes, QSize box, int maxFrames, int maxSide, qint64 maxTotalPixels);

    std::optional<HeifHeader> (*readHeifHeader)(const QByteArray &bytes);
    QImage (*decodeHeif)(const QByteArray &bytes, QSize drawnSize, DecodeProblem &problem);

    std::optional<TiffHeader> (*readTiffHeader)(const QByteArray &bytes);
    QImage (*decodeTiff)(const QByteArray &bytes, QSize drawnSize, std::chrono::milliseconds time,
        DecodeProblem &problem);

    QImage (*renderSvg)(const QByteArray &text, QSize drawnSize, DecodeProblem &problem);
};

// The decoders when this process runs them itself: the decoding helper installs them, and so
// do the fuzz targets and tests that drive them directly. In the program there are none, and
// those formats go to the helper process.
const FormatDecoders *formatDecoders();
void setFormatDecoders(const FormatDecoders *decoders);

// The frames of an animated WebP, each stretched to box (FormatDecoders::readWebpFrames): here
// where the decoders are installed, else in the helper.
WebpFrames webpAnimationFrames(const QByteArray &bytes, QSize box, int maxFrames, int maxSide,
    qint64 maxTotalPixels, std::chrono::milliseconds time);

} // namespace imaging
