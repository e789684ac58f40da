#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>
#include <optional>
#include <vector>

// The decoders of the avatar formats that few avatars come in (WebP, HEIC and AVIF, TIFF, SVG)
// live in a private module with the libraries they are built on: those libraries would
// otherwise be loaded and relocated on every start, before the first card. The module is
// loaded on the decoding thread the first time such a file is read (imaging/formatdecoders.h);
// telling the formats apart needs none of it (imaging/pictureformats.h).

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

// Module "namecard_pictures": each decoder as its header in modules/pictures describes it.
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

} // namespace imaging

// The module's one export.
extern "C" const imaging::FormatDecoders *namecard_pictures_module();
