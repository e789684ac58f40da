#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace imaging {

// The document (plain text, see svgText in pictureformats.h) rendered at drawnSize (at its own
// size when drawnSize is empty), in premultiplied ARGB32. Only what sanitizeSvg keeps is
// rendered, so nothing outside the document is read; a document it refuses is Damaged.
QImage renderSvg(const QByteArray &text, QSize drawnSize, DecodeProblem &problem);

} // namespace imaging
