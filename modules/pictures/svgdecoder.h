#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace imaging {

// An SVG document, plain or gzip-compressed (SVGZ), known from its first element.
bool isSvg(const QByteArray &bytes);

// The document as plain text, inflated when compressed; nothing when it is larger than
// maxBytes inflated (and then tooLarge is set) or is no SVG.
std::optional<QByteArray> svgText(
    const QByteArray &bytes, qsizetype maxBytes, bool *tooLarge = nullptr);

// The document rendered at drawnSize (at its own size when drawnSize is empty), in
// premultiplied ARGB32. Nothing outside the file is loaded: pictures, linked or embedded, are
// dropped before rendering.
QImage renderSvg(const QByteArray &text, QSize drawnSize, DecodeProblem &problem);

} // namespace imaging
