#pragma once

#include <QByteArray>
#include <optional>

namespace imaging {

// The formats whose decoders run in the decoding helper, known from their first bytes without
// running them (formatdecoders.h).

bool isWebp(const QByteArray &bytes);
// HEIC and AVIF, the HEIF containers phones and web pages use, known from the file's brand.
bool isHeif(const QByteArray &bytes);
bool isTiff(const QByteArray &bytes);
// An SVG document, plain or gzip-compressed (SVGZ), known from its first element.
bool isSvg(const QByteArray &bytes);

// The document as plain text, inflated when compressed; nothing when it is larger than
// maxBytes inflated (and then tooLarge is set) or is no SVG.
std::optional<QByteArray> svgText(
    const QByteArray &bytes, qsizetype maxBytes, bool *tooLarge = nullptr);

} // namespace imaging
