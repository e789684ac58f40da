#pragma once

#include "formatdecoders.h"
#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>
#include <optional>

namespace imaging {

// Reads the first page's directory; nothing is decoded.
std::optional<TiffHeader> readTiffHeader(const QByteArray &bytes);

// The first page, read band by band and reduced towards drawnSize as it comes (its own size
// when drawnSize is empty), in premultiplied ARGB32. Stops between bands once time is up.
QImage decodeTiff(const QByteArray &bytes, QSize drawnSize, std::chrono::milliseconds time,
    DecodeProblem &problem);

} // namespace imaging
