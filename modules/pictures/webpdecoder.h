#pragma once

#include "formatdecoders.h"
#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>
#include <optional>

namespace imaging {

std::optional<WebpHeader> readWebpHeader(const QByteArray &bytes);

// The first frame, decoded straight at decodedSize (libwebp scales while it decodes), in
// premultiplied ARGB32; null with the reason in problem when the file is broken or the time
// runs out.
QImage decodeWebp(const QByteArray &bytes, QSize decodedSize, std::chrono::milliseconds time,
    DecodeProblem &problem);

// The frames of an animated WebP, each stretched to box, stopping after maxFrames or once
// maxTotalPixels canvas pixels have been decoded; none when the canvas is larger than maxSide
// across or down.
WebpFrames readWebpFrames(
    const QByteArray &bytes, QSize box, int maxFrames, int maxSide, qint64 maxTotalPixels);

} // namespace imaging
