#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>
#include <optional>

namespace imaging {

bool isTiff(const QByteArray &bytes);

struct TiffHeader
{
    // The first page's size.
    QSize size;
    // What libtiff holds at once to give rows: one strip or one row of tiles, decoded.
    qint64 bufferBytes = 0;
    // Rows read in one band.
    int bandRows = 0;
};
// Reads the first page's directory; nothing is decoded.
std::optional<TiffHeader> readTiffHeader(const QByteArray &bytes);

// The first page, read band by band and reduced towards drawnSize as it comes (its own size
// when drawnSize is empty), in premultiplied ARGB32. Stops between bands once time is up.
QImage decodeTiff(const QByteArray &bytes, QSize drawnSize, std::chrono::milliseconds time,
    DecodeProblem &problem);

} // namespace imaging
