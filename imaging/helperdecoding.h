#pragma once

#include "formatdecoders.h"
#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>

namespace imaging {

// The rarer formats (WebP, HEIC and AVIF, TIFF, SVG) are decoded by libraries that read whole
// files the user names, so the program runs them in a helper process of their own, one per
// decode: it gets the bytes and nothing else, cannot open a file or a socket, has a ceiling on
// its memory and its processor time, and is killed at its deadline. Whatever the file does to
// it, this process gets a reason or a picture no larger than the budget.
//
// The helper's program is started once and kept, its libraries loaded; each decode is a
// process forked from it, given the bytes in a sealed memory file. Lost, it is loaded again;
// where it cannot be loaded, each decode starts the program anew, one process for one picture.
//
// The helpers of one process share one memory ceiling: HelpersAtOnce of them run at once, each
// with its share of HelperAddressSpace, and a decode that would be one more waits for one of
// them to end. So a batch on every core takes no more for its helpers than a single decode.

// The address space all helpers running at once may map together, beyond their start.
inline constexpr qint64 HelperAddressSpace = qint64(1) << 30;
inline constexpr int HelpersAtOnce = 2;
// One helper's share of it.
inline constexpr qint64 HelperAddressSpaceShare = HelperAddressSpace / HelpersAtOnce;

// Starts the helper loaded ahead now, rather than at the first picture that needs it, without
// waiting for it: for a window that has just shown itself, or a batch whose list names such
// pictures.
void warmDecodingHelper();
// True when a file so named is, by its extension, of a format the helper decodes: a list that
// names one may warm the helper as it is read.
bool namesDecodedApart(const QString &path);

// decodePicture's answer for such bytes, from the helper; Unsupported when the helper is
// missing.
QImage decodeInHelper(
    const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget, DecodeProblem &problem);

// decodeCovering's answer for such bytes, decoded at the covering size in the helper (which
// reads their headers); Unsupported when the helper is missing.
QImage coveringInHelper(
    const QByteArray &bytes, QSize cover, const DecodeBudget &budget, DecodeProblem &problem);

// The frames of an animated WebP, as FormatDecoders::readWebpFrames gives them, from the
// helper; none when it fails or is missing.
WebpFrames webpFramesInHelper(const QByteArray &bytes, QSize box, int maxFrames, int maxSide,
    qint64 maxTotalPixels, std::chrono::milliseconds time);

// The processor time a helper allows itself, its threads together: the decode's own time and
// its start, twice (the decoders may run on two threads), in whole seconds.
std::chrono::seconds helperProcessorTime(std::chrono::milliseconds decodeTime);
// How long a helper may take by the wall clock before it is killed: far longer than its
// processor time, so that a busy machine does not end it; only one that stalls.
std::chrono::milliseconds helperDeadline(std::chrono::milliseconds decodeTime);

} // namespace imaging
