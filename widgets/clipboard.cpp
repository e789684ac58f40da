/*
 * Puts one picture on the clipboard in two forms at once.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace widgets {

void copyImageToClipboard(const QImage &image, const QString &mimeType, const QByteArray &bytes)
{
    auto *data = new QMimeData;
    data->setImageData(image);
    data->setData(mimeType, bytes);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace widgets
