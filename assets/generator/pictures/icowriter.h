#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

namespace pictures {

// Encodes a 32 × 32 picture as a one-image, 16-colour icon with an AND mask. Pixels with
// alpha below one half become transparent; the others take the nearest of the 16 colours.
// Masked pixels use index 0, which should be black. Empty when the picture is not 32 × 32 or the
// palette has not exactly 16 colours.
QByteArray encodeIcon(const QImage &picture, const QList<QRgb> &palette);

} // namespace pictures
