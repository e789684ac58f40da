#pragma once

#include <QByteArray>
#include <optional>

namespace imaging {

// The document rewritten as plain UTF-8 SVG that keeps only what draws shapes, text and
// gradients from inside itself: every element and attribute outside an allow-list, and every
// reference that is not to an element of the document (pictures, links, style sheets, entities,
// processing instructions), is dropped. The document is read as XML in the encoding it declares.
// Nothing when it is no well-formed XML, its root is not an SVG element, it declares entities,
// or it is nested or sized past what an avatar needs.
std::optional<QByteArray> sanitizeSvg(const QByteArray &document);

} // namespace imaging
