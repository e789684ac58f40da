#include "clipboard.h"

#include "stillwriters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace widgets {

void copyImageToClipboard(const QImage &image)
{
    auto *data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/png"), imaging::encodePng(image));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace widgets
