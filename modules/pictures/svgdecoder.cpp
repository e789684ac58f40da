#include "svgdecoder.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace imaging {

namespace {

// A document without a size of its own is drawn at most this large.
constexpr int LargestSvgSide = 2048;

// Pictures are the one thing the renderer would load from elsewhere: a file, or an embedded
// picture decoded outside every budget here. They are dropped, element and all.
QByteArray withoutPictures(const QByteArray &text)
{
    static const QRegularExpression picture(
        QStringLiteral(R"(<(?:[\w-]+:)?image\b(?:[^>]*/>|.*?</(?:[\w-]+:)?image\s*>))"),
        QRegularExpression::DotMatchesEverythingOption);
    QString document = QString::fromUtf8(text);
    document.remove(picture);
    return document.toUtf8();
}

} // namespace

QImage renderSvg(const QByteArray &text, QSize drawnSize, DecodeProblem &problem)
{
    problem = DecodeProblem::Damaged;
    QSvgRenderer renderer(withoutPictures(text));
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
