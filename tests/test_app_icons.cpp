/*
 * Checks the committed app icon pictures. Each PNG size in the build's list must be a square with
 * transparent corners and an opaque middle, and must match the ICO window icon scaled to that
 * size. The SVG rendered at 32, 64 and 256 must give the same pixels as those PNGs, and the
 * picture generator must remake the folder's files. Every picture is converted to ARGB32 before
 * its pixels are read, so comparisons see unpremultiplied values in one format.
 */
#include "buildpaths.h"
#include "generatorcheck.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Filled from the build's NAMECARD_ICON_SIZES list; the parameterised suite and the generator's
// expected file names are both made from it.
const QList<int> Sizes {NAMECARD_ICON_SIZES};
const QString IconFolder = QStringLiteral("应用图标");

QDir picturesDir()
{
    return QDir(buildPath("NAMECARD_PICTURES_DIR"));
}

// For 48 this gives the icon folder followed by /48.png, a path relative to the pictures folder.
QString pngName(int side)
{
    return IconFolder + QStringLiteral("/%1.png").arg(side);
}

QImage committedPng(int side)
{
    // A missing or unreadable file loads nothing and leaves a null image, whose size then fails
    // the size checks in the tests below.
    QImage image;
    image.loadFromData(readFileBytes(picturesDir().filePath(pngName(side))), "PNG");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The window icon as the window shows it: the design's reference.
QImage windowIcon()
{
    QImage image;
    image.loadFromData(
        readFileBytes(picturesDir().filePath(QStringLiteral("窗口图标.ico"))), "ICO");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Transparent pixels compare equal whatever colour they carry.
bool samePixels(const QImage &a, const QImage &b, QString *where)
{
    if (a.size() != b.size()) {
        *where = QStringLiteral("sizes differ");
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A pair differs when alpha differs, or when alpha is equal and nonzero and any
            // channel differs: 0x00FF0000 and 0x00000000 match, while 0x80FF0000 and 0x80FE0000 do
            // not.
            if (qAlpha(p) != qAlpha(q) || (qAlpha(p) != 0 && p != q)) {
                *where = QStringLiteral("at %1,%2: %3 vs %4")
                             .arg(x)
                             .arg(y)
                             .arg(p, 8, 16, QLatin1Char('0'))
                             .arg(q, 8, 16, QLatin1Char('0'));
                return false;
            }
        }
    }
    return true;
}

QImage renderSvg(int side)
{
    QSvgRenderer renderer(picturesDir().filePath(IconFolder + QStringLiteral("/scalable.svg")));
    QImage image(side, side, QImage::Format_ARGB32);
    // Filling before painting keeps every pixel the SVG leaves uncovered at alpha 0, which
    // samePixels relies on; an SVG that does not parse gives a null image instead.
    image.fill(Qt::transparent);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter is ended while the image is still its device, so the drawing is finished before
    // the image is returned.
    painter.end();
    return image;
}

class IconSize : public ::testing::TestWithParam<int>
{
};

TEST_P(IconSize, IsASquareCardOnATransparentGround)
{
    const int side = GetParam();
    const QImage icon = committedPng(side);
    ASSERT_EQ(icon.size(), QSize(side, side));
    // Only these three corners are checked for full transparency, and the centre for full opacity;
    // at side 16 the centre is pixel 8,8.
    for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1)})
        EXPECT_EQ(qAlpha(icon.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(qAlpha(icon.pixel(side / 2, side / 2)), 255);
}

TEST_P(IconSize, LooksLikeTheWindowIconScaled)
{
    const int side = GetParam();
    const QImage icon = committedPng(side);
    const QImage reference = windowIcon();
    ASSERT_FALSE(reference.isNull());
    // Multiples of 32, such as 64 and 256, are compared exactly against a nearest-neighbour scale;
    // other sizes, such as 48, go to the averaged check below.
    if (side % 32 == 0) {
        // Whole multiples keep the grid: every pixel is its cell's colour.
        const QImage expected
            = reference.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QString where;
        EXPECT_TRUE(samePixels(icon, expected, &where)) << where.toStdString();
        return;
    }
    // Other sizes blend the cells' edges; colour and coverage must still follow the design.
    const QImage expected
        = reference.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb p = icon.pixel(x, y), q = expected.pixel(x, y);
            // Alpha differences count in full, and colour differences count as the mean of the
            // three channels weighted by the larger alpha: two opaque pixels differing by 30 in
            // red alone add 10, while colour under two fully transparent pixels adds nothing.
            const double alpha = std::max(qAlpha(p), qAlpha(q)) / 255.0;
            difference += std::abs(qAlpha(p) - qAlpha(q))
                + alpha
                    * (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                        + std::abs(qBlue(p) - qBlue(q)))
                    / 3.0;
        }
    }
    // The summed difference is divided by side × side, so the budget is a mean of under 20 per
    // pixel.
    EXPECT_LT(difference / (side * side), 20.0) << "mean difference per pixel";
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconSize, ::testing::ValuesIn(Sizes));

TEST(ScalableIcon, DrawsThePngsAtWholeMultiples)
{
    for (const int side : {32, 64, 256}) {
        const QImage rendered = renderSvg(side);
        ASSERT_FALSE(rendered.isNull()) << "the SVG does not parse";
        QString where;
        EXPECT_TRUE(samePixels(rendered, committedPng(side), &where))
            << side << " px " << where.toStdString();
    }
}

TEST(IconGenerator, RemakesTheCommittedIconsExactly)
{
    // The SVG plus one PNG per size in the build's list: the names the generator's output is
    // checked against.
    QStringList expected {QStringLiteral("scalable.svg")};
    for (const int side : Sizes)
        expected.append(QStringLiteral("%1.png").arg(side));
    expectGeneratorRemakes(
        buildPath("NAMECARD_MAKE_PICTURES"), picturesDir(), IconFolder, expected);
}

} // namespace

int main(int argc, char **argv)
{
    // The ICO and PNG readers are found through the application's library paths.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
