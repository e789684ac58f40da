#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace imaging {

// The document (plain text, see svgText in pictureformats.h) rendered at drawnSize (at its own
// size when drawnSize is empty), in premultiplied ARGB32. Nothing outside the file is loaded:
// pictures, linked or embedded, are dropped before rendering.
QImage renderSvg(const QByteArray &text, QSize drawnSize, DecodeProblem &problem);

} // namespace imaging
