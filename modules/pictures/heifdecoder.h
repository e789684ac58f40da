#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace imaging {

// HEIC and AVIF, the HEIF containers phones and web pages use, known from the file's brand.
bool isHeif(const QByteArray &bytes);

struct HeifHeader
{
    // The primary picture's size as shown, turned upright.
    QSize size;
    bool alpha = false;
};
// Reads the container's boxes only; nothing is decoded.
std::optional<HeifHeader> readHeifHeader(const QByteArray &bytes);

// The primary picture reduced towards drawnSize (its own size when drawnSize is empty), in
// premultiplied ARGB32. libheif decodes the whole picture first and cannot be stopped, so the
// caller bounds it by the declared size.
QImage decodeHeif(const QByteArray &bytes, QSize drawnSize, DecodeProblem &problem);

} // namespace imaging
