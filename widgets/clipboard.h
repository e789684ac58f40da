#pragma once

#include <QByteArray>
#include <QString>

class QImage;

namespace widgets {

// Puts the picture on the clipboard both as Qt's image and as a file's bytes of the given type
// (say, a PNG's), so that programs that take either kind can paste it.
void copyImageToClipboard(const QImage &image, const QString &mimeType, const QByteArray &bytes);

} // namespace widgets
