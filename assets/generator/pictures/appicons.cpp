#include "appicons.h"

#include "windowicon.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QRect>
#include <algorithm>

namespace pictures {

namespace {

const QString Folder = QStringLiteral("应用图标/");

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // the smallest file; PNG stays lossless
    if (!writer.write(image))
        return {};
    return bytes;
}

// The 32 × 32 design as squares of one grid cell each, runs in a row joined and equal runs in
// the rows below folded in, so the SVG is exactly the window icon and stays small. Drawn with
// crisp edges, it scales like the PNGs at whole multiples.
QByteArray svg(const QImage &design)
{
    struct Run
    {
        QRect area;
        QRgb colour;
    };
    QList<Run> runs;
    for (int y = 0; y < design.height(); ++y) {
        for (int x = 0; x < design.width();) {
            const QRgb colour = design.pixel(x, y);
            int end = x + 1;
            while (end < design.width() && design.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0) {
                auto same = std::find_if(runs.begin(), runs.end(), [&](const Run &run) {
                    return run.colour == colour && run.area.left() == x
                        && run.area.width() == end - x && run.area.bottom() == y - 1;
                });
                if (same != runs.end())
                    same->area.setBottom(y);
                else
                    runs.append({QRect(x, y, end - x, 1), colour});
            }
            x = end;
        }
    }

    QByteArray text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                           "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
                .arg(design.width())
                .arg(design.height())
                .toUtf8();
    for (const Run &run : runs) {
        text += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                    .arg(run.area.x())
                    .arg(run.area.y())
                    .arg(run.area.width())
                    .arg(run.area.height())
                    .arg(QColor(run.colour).name())
                    .toUtf8();
    }
    text += "</svg>\n";
    return text;
}

} // namespace

QList<int> applicationIconSizes()
{
    return {NAMECARD_ICON_SIZES};
}

QList<EncodedPicture> applicationIcons()
{
    QList<EncodedPicture> icons;
    for (const int side : applicationIconSizes())
        icons.append({Folder + QStringLiteral("%1.png").arg(side), png(drawIconAt(side))});
    icons.append({Folder + QStringLiteral("scalable.svg"), svg(drawWindowIcon())});
    return icons;
}

} // namespace pictures
