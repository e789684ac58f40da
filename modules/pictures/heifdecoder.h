#pragma once

#include "formatdecoders.h"
#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace imaging {

// Reads the container's boxes only; nothing is decoded.
std::optional<HeifHeader> readHeifHeader(const QByteArray &bytes);

// The primary picture reduced towards drawnSize (its own size when drawnSize is empty), in
// premultiplied ARGB32. libheif decodes the whole picture first and cannot be stopped, so the
// caller bounds it by the declared size.
QImage decodeHeif(const QByteArray &bytes, QSize drawnSize, DecodeProblem &problem);

} // namespace imaging
