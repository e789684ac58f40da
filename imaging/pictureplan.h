#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QSize>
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

// The plan for decoding the bytes, or why there is none: a header that cannot be read is
// Damaged, one that declares more than the budget allows is TooLarge.
std::optional<DecodePlan> planDecode(PictureKind kind, const QByteArray &bytes, QSize drawnSize,
    const DecodeBudget &budget, DecodeProblem *problem = nullptr);

} // namespace imaging
