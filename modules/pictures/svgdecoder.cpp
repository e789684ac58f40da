#include "svgdecoder.h"

#include "svgsanitizer.h"

#include <QPainter>
#include <QSvgRenderer>

namespace imaging {

namespace {

// A document without a size of its own is drawn at most this large.
constexpr int LargestSvgSide = 2048;

} // namespace

QImage renderSvg(const QByteArray &text, QSize drawnSize, DecodeProblem &problem)
{
    problem = DecodeProblem::Damaged;
    // The renderer would load pictures from files itself: it is given only a rewritten document
    // that refers to nothing outside it.
    const std::optional<QByteArray> clean = sanitizeSvg(text);
    if (!clean)
        return {};
    QSvgRenderer renderer(*clean);
    if (!renderer.isValid())
        return {};
    QSize size = drawnSize;
    if (size.isEmpty()) {
        size = renderer.defaultSize();
        if (size.isEmpty())
            return {};
        if (size.width() > LargestSvgSide || size.height() > LargestSvgSide)
            size.scale(LargestSvgSide, LargestSvgSide, Qt::KeepAspectRatio);
        size = size.expandedTo(QSize(1, 1));
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        problem = DecodeProblem::TooLarge;
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Stretched to the whole picture, as every other avatar is stretched into its box.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    problem = DecodeProblem::None;
    return image;
}

} // namespace imaging
