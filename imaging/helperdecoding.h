#pragma once

#include "formatdecoders.h"
#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>

namespace imaging {

// The rarer formats (WebP, HEIC and AVIF, TIFF, SVG) are decoded by libraries that read whole
// files the user names, so the program runs them in a helper process of their own, one per
// decode: it gets the bytes and nothing else, cannot open a file or a socket, has a ceiling on
// its memory and its processor time, and is killed at its deadline. Whatever the file does to
// it, this process gets a reason or a picture no larger than the budget.

// decodePicture's answer for such bytes, from the helper; Unsupported when the helper is
// missing.
QImage decodeInHelper(
    const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget, DecodeProblem &problem);

// The frames of an animated WebP, as FormatDecoders::readWebpFrames gives them, from the
// helper; none when it fails or is missing.
WebpFrames webpFramesInHelper(const QByteArray &bytes, QSize box, int maxFrames, int maxSide,
    qint64 maxTotalPixels, std::chrono::milliseconds time);

// How long a helper may take: the decode's own time, and its start.
std::chrono::milliseconds helperDeadline(std::chrono::milliseconds decodeTime);

} // namespace imaging
