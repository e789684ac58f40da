#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace imaging {

// A picture that is cropped rather than stretched keeps its own shape: it is made just large
// enough to cover a size in both directions, never larger than it is, and never over maxPixels
// (a long thin strip would otherwise come out huge where only a small part of it shows).
constexpr qint64 CoveringPixelLimit = 512 * 1024;

// The size of a picture of size own scaled, keeping its shape, to cover cover; at most own and
// at most maxPixels, at least 1 x 1. Invalid for an empty own or cover.
QSize coveringSize(QSize own, QSize cover, qint64 maxPixels = CoveringPixelLimit);

// The picture in the bytes, its shape kept, at coveringSize of its own size: decoded straight
// at about that size where the header tells the size before any pixel is decoded, bounded as
// decodePicture bounds any decode.
QImage decodeCovering(const QByteArray &bytes, QSize cover, const DecodeBudget &budget = {},
    DecodeProblem *problem = nullptr);

} // namespace imaging
