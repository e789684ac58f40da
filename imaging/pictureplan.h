#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QSize>
#include <array>
#include <optional>

namespace imaging {

// The picture formats the decoder draws, known from the bytes, never from a file's name.
enum class PictureKind { Gif, Jpeg, Png, Bmp, Webp, Heif, Tiff, Svg, Ico };

std::optional<PictureKind> kindOf(const QByteArray &bytes);

// The logical screen a GIF's header declares, which Qt's reader decodes every frame onto;
// invalid for bytes that are not a GIF or do not hold its header.
QSize gifScreen(const QByteArray &bytes);

// True for the rarer formats, whose decoders run apart from the program (helperdecoding.h).
bool isDecodedApart(PictureKind kind);

// An SVG document is drawn at the drawn size whatever it declares; its text, inflated, is
// limited.
constexpr qsizetype SvgTextLimit = 4 << 20;

// What the header of a picture says a decode will take, read before any pixel is decoded.
struct DecodePlan
{
    PictureKind kind = PictureKind::Png;
    QSize declared;
    // Decoded straight at this size when valid (JPEG's DCT scaling, libwebp's scaling).
    QSize scaledTo;
    // The icon entry drawn: the largest, the deepest of those.
    int entry = 0;
    // Memory the decode takes, the file's own bytes included.
    qint64 memoryBytes = 0;
    // The data ends before the picture does: what was decoded is kept, the rest filled.
    bool incomplete = false;
};

// Everything the program knows of one picture format but its pixel decoder
// (picturedecoder.cpp).
struct PictureFormat
{
    PictureKind kind;
    // True when the bytes begin as this format's files do.
    bool (*matches)(const QByteArray &bytes);
    // What the header says a decode will take; nothing when the header cannot be read.
    std::optional<DecodePlan> (*plan)(
        const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget);
    // The name of Qt's reader that decodes it, or null where the program decodes it itself.
    const char *qtReader;
    // The names such files usually have, lower case, without the dot; null past the last.
    std::array<const char *, 4> extensions;
    // Decoded in the decoding helper (helperdecoding.h).
    bool decodedApart = false;
};

// Every format the avatar is drawn from, in the order they are told apart by their bytes.
const std::array<PictureFormat, 9> &pictureFormats();
const PictureFormat &pictureFormat(PictureKind kind);

// The plan for decoding the bytes, or why there is none: a header that cannot be read is
// Damaged, one that declares more than the budget allows is TooLarge.
std::optional<DecodePlan> planDecode(PictureKind kind, const QByteArray &bytes, QSize drawnSize,
    const DecodeBudget &budget, DecodeProblem *problem = nullptr);

} // namespace imaging
