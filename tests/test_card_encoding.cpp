// The still card's encoders: its GIF stays close to the card whatever the avatar, the palette's
// cut and nearest-colour look-ups are right on any picture, and the PNG's two efforts give the
// card's pixels, the window's the smaller file.

#include "cardexport.h"
#include "cardgif.h"
#include "cardrenderer.h"
#include "defaultfont.h"
#include "picture.h"
#include "psnr.h"
#include "quantizer.h"
#include "stillwriters.h"
#include "templates.h"
#include "testpictures.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <tuple>

using namespace card;

namespace {

// The least PSNR of a still card's GIF against its PNG, over the whole card.
constexpr double GifPsnrFloor = 36.0;
// The default card saved from the window as a PNG, its recipe included, is at most this large.
constexpr qint64 DefaultPngCeiling = 20992;

const CardLines StartingLines {QStringLiteral("苇舟"), QStringLiteral("苇舟小筑"),
    QStringLiteral("博主"), QStringLiteral("123456789"), QStringLiteral("除了她 不会再爱！")};

const 模版信息 &firstTemplate()
{
    loadBuiltinTemplates();
    return 模版表.front();
}

QRect avatarBox()
{
    return avatarBoxOf(firstTemplate());
}

QImage cardWith(const Picture &avatar)
{
    const 模版信息 &模版 = firstTemplate();
    CardContent content;
    content.lines = StartingLines;
    content.avatar = avatar;
    return renderCard(模版, imaging::loadPicture(模版.背景图片), content, defaultFont())
        .convertToFormat(QImage::Format_RGB32);
}

QImage defaultCard()
{
    return cardWith(imaging::loadPicture(builtinAvatarBytes(), avatarBox().size()));
}

QImage decoded(const QByteArray &file, const char *format)
{
    return QImage::fromData(file, format).convertToFormat(QImage::Format_RGB32);
}

int squaredDistance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b), green = qGreen(a) - qGreen(b), blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

// The first of the nearest entries, by looking at every one.
int nearestOfAll(const QList<QRgb> &palette, QRgb colour)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (qsizetype i = 0; i < palette.size(); ++i) {
        const int distance = squaredDistance(palette[i], colour);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

QList<QRgb> randomColours(int count, quint32 seed, int spread = 256, int base = 0)
{
    QRandomGenerator random(seed);
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i) {
        colours << qRgb(base + int(random.bounded(spread)), base + int(random.bounded(spread)),
            base + int(random.bounded(spread)));
    }
    return colours;
}

// Palettes of every kind a look-up meets: full and random, short, one entry, a grey ramp with
// repeated entries, and all of them crowded into one corner of colour space.
std::vector<std::pair<const char *, QList<QRgb>>> palettes()
{
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i / 2 * 2, i / 2 * 2, i / 2 * 2);
    return {{"random 256", randomColours(256, 1)}, {"random 17", randomColours(17, 2)},
        {"one entry", {qRgb(200, 10, 90)}}, {"grey ramp", greys},
        {"crowded", randomColours(200, 3, 12, 100)}};
}

// Colours to look up: random ones, and the corners of every cube of eight levels a side.
QList<QRgb> probes()
{
    QList<QRgb> colours = randomColours(4000, 4);
    for (int r = 0; r < 256; r += 17) {
        for (int g = 0; g < 256; g += 17) {
            for (int b = 0; b < 256; b += 17)
                colours << qRgb(r, g, b);
        }
    }
    return colours;
}

} // namespace

TEST(CardEncoding, AStillCardsGifStaysCloseToItsPng)
{
    const QSize box = avatarBox().size();
    QImage round(box, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    {
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QBrush(facePhoto(box)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(round.rect());
    }
    const std::pair<const char *, Picture> avatars[] = {
        {"built-in avatar", imaging::loadPicture(builtinAvatarBytes(), box)},
        {"photo", Picture(facePhoto(box))},
        {"round photo", Picture(round)},
        {"many colours", imaging::loadPicture(patternJpeg(QSize(365, 273)), box)},
    };
    for (const auto &[name, avatar] : avatars) {
        ASSERT_FALSE(avatar.isNull()) << name;
        const QImage card = cardWith(avatar);
        const QImage png = decoded(encodeCard(card, CardFormat::Png), "PNG");
        ASSERT_EQ(png, card) << name;
        const QByteArray gif = encodeCardGif({card}, {}, avatarBox());
        const QImage shown = decoded(gif, "GIF");
        ASSERT_EQ(shown.size(), card.size()) << name;
        EXPECT_GE(psnr(shown, png), GifPsnrFloor) << name;
    }
}

TEST(Quantizer, APictureWithNoMoreColoursThanEntriesKeepsThemAll)
{
    // As many colours as entries, the exact ones and the free one left aside: every cut must
    // part them, and every entry is then the colour of its one box.
    struct Case
    {
        const char *name;
        QList<QRgb> colours;
        int exact;
        bool keepLastEntryFree;
    };
    const Case cases[] = {
        {"random", randomColours(256, 5), 0, false},
        {"crowded", randomColours(120, 6, 6, 60), 0, false},
        {"with exact colours", randomColours(200, 7), 20, true},
    };
    for (const Case &c : cases) {
        QList<QRgb> colours = c.colours;
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        QImage picture(40, 30, QImage::Format_RGB32);
        QRandomGenerator scatter(8);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, colours[qsizetype(scatter.bounded(int(colours.size())))]);
        }
        imaging::QuantizeOptions options;
        options.exactColours = colours.first(c.exact);
        options.keepLastEntryFree = c.keepLastEntryFree;
        options.entries = int(colours.size()) + (c.keepLastEntryFree ? 1 : 0);
        const imaging::IndexedPicture reduced = imaging::quantize(picture, options);
        ASSERT_EQ(reduced.indices.size(), std::size_t(picture.width() * picture.height()))
            << c.name;
        int wrong = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const auto index = reduced.indices[std::size_t(y * picture.width() + x)];
                wrong += reduced.palette.at(index) != picture.pixel(x, y);
                wrong += c.keepLastEntryFree && index == options.entries - 1;
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(Quantizer, CutsAlongTheWidestChannelIntoMeanColours)
{
    // Two clusters of four colours apart along one channel: two entries are the clusters'
    // means, whatever the channel, and a third parts the cluster spread the most.
    for (int channel = 0; channel < 3; ++channel) {
        auto colour = [&](int along, int across) {
            int rgb[3] = {across, across, across};
            rgb[channel] = along;
            return qRgb(rgb[0], rgb[1], rgb[2]);
        };
        QImage picture(8, 2, QImage::Format_RGB32);
        for (int x = 0; x < 4; ++x) {
            picture.setPixel(x, 0, colour(20 + x * 2, 100));
            picture.setPixel(x, 1, colour(20 + x * 2, 100));
            picture.setPixel(x + 4, 0, colour(180 + x * 20, 100));
            picture.setPixel(x + 4, 1, colour(180 + x * 20, 100));
        }
        imaging::QuantizeOptions options;
        options.entries = 2;
        options.paletteOnly = true;
        QList<QRgb> palette = imaging::quantize(picture, options).palette;
        std::sort(palette.begin(), palette.end());
        EXPECT_EQ(palette, QList<QRgb>({colour(23, 100), colour(210, 100)})) << channel;

        options.entries = 3;
        palette = imaging::quantize(picture, options).palette;
        std::sort(palette.begin(), palette.end());
        EXPECT_EQ(palette, QList<QRgb>({colour(23, 100), colour(190, 100), colour(230, 100)}))
            << channel;
    }
}

TEST(Quantizer, ThePaletteDependsOnTheColoursNotOnWhereTheyAre)
{
    QImage picture = facePhoto(QSize(90, 90));
    QImage shuffled(picture.size(), QImage::Format_RGB32);
    std::vector<int> order(std::size_t(picture.width() * picture.height()));
    std::iota(order.begin(), order.end(), 0);
    QRandomGenerator random(9);
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int from = order[i];
        shuffled.setPixel(int(i) % picture.width(), int(i) / picture.width(),
            picture.pixel(from % picture.width(), from / picture.width()));
    }
    imaging::QuantizeOptions options;
    options.refinementRounds = 1;
    options.paletteOnly = true;
    const QList<QRgb> palette = imaging::quantize(picture, options).palette;
    EXPECT_EQ(imaging::quantize(shuffled, options).palette, palette);
    EXPECT_EQ(imaging::quantize(picture, options).palette, palette) << "the same twice";
}

TEST(NearestColour, FindsTheEntryASearchOfEveryEntryFinds)
{
    const QList<QRgb> colours = probes();
    for (const auto &[name, palette] : palettes()) {
        imaging::NearestColour nearest(palette);
        int wrong = 0;
        for (QRgb colour : colours)
            wrong += nearest(colour) != nearestOfAll(palette, colour);
        EXPECT_EQ(wrong, 0) << name;
    }
}

TEST(NearestColour, DitheringMixesWithTheBestSecondEntryOfAll)
{
    // The mixture as weighed over every entry: the nearest, and the entry whose mixture with it
    // misses the colour least, the grain of the mixture counted at a quarter.
    auto mixtureOfAll = [](const QList<QRgb> &palette, QRgb colour) {
        const int nearest = nearestOfAll(palette, colour);
        const QRgb near = palette[nearest];
        const int nearestDistance = squaredDistance(near, colour);
        int second = 0;
        double share = 0, bestCost = nearestDistance;
        for (qsizetype i = 0; nearestDistance > 0 && i < palette.size(); ++i) {
            const double steps[3] = {double(qRed(palette[i]) - qRed(near)),
                double(qGreen(palette[i]) - qGreen(near)), double(qBlue(palette[i]) - qBlue(near))};
            const int offsets[3] = {qRed(colour) - qRed(near), qGreen(colour) - qGreen(near),
                qBlue(colour) - qBlue(near)};
            double along = 0, length = 0;
            for (int c = 0; c < 3; ++c) {
                along += offsets[c] * steps[c];
                length += steps[c] * steps[c];
            }
            if (along <= 0 || length <= 0)
                continue;
            const double r = std::min(along / length, 1.0);
            const double cost
                = nearestDistance - 2 * r * along + r * r * length + 0.25 * r * (1 - r) * length;
            if (cost < bestCost) {
                bestCost = cost;
                second = int(i);
                share = r;
            }
        }
        return std::tuple(nearest, second, share);
    };
    const QList<QRgb> colours = probes();
    for (const auto &[name, palette] : palettes()) {
        imaging::NearestColour nearest(palette);
        int wrong = 0;
        for (QRgb colour : colours) {
            const auto [first, second, share] = mixtureOfAll(palette, colour);
            // The second entry is shown where the threshold is below the share, the nearest
            // where it is not.
            wrong += nearest.dithered(colour, share) != first;
            if (share > 0)
                wrong += nearest.dithered(colour, std::nextafter(share, 0.0)) != second;
        }
        EXPECT_EQ(wrong, 0) << name;
    }
}

TEST(CardEncoding, BothPngEffortsGiveThePicturesPixelsTheBestInTheSmallerFile)
{
    QImage translucent(60, 40, QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y) {
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, qRgba(x * 4, y * 6, 90, (x * y) % 256));
    }
    const std::pair<const char *, QImage> pictures[]
        = {{"default card", defaultCard()}, {"with alpha", translucent}};
    for (const auto &[name, picture] : pictures) {
        const QByteArray fast = imaging::encodePng(picture, imaging::PngEffort::Fast);
        const QByteArray best = imaging::encodePng(picture, imaging::PngEffort::Best);
        const QImage::Format format = picture.format();
        EXPECT_EQ(QImage::fromData(fast, "PNG").convertToFormat(format), picture) << name;
        EXPECT_EQ(QImage::fromData(best, "PNG").convertToFormat(format), picture) << name;
        EXPECT_LT(best.size(), fast.size()) << name;
        EXPECT_EQ(imaging::encodePng(picture), fast) << name << ": fast unless asked";
    }
}

TEST(CardEncoding, TheDefaultCardSavedFromTheWindowIsItsSmallestPng)
{
    const QImage card = defaultCard();
    CardRecipe recipe;
    recipe.lines = StartingLines;
    recipe.templateName = QStringLiteral("名片模版1");
    recipe.templatePosition = 1;
    QTemporaryDir dir;
    const QString path = dir.filePath("card.png");
    ASSERT_TRUE(exportCard(card, path, CardFormat::Png, recipe).inPlace());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_LE(saved.size(), DefaultPngCeiling);
    EXPECT_EQ(saved, encodeCard(card, CardFormat::Png, recipe, imaging::PngEffort::Best));
    // A card made by the command line is compressed fast.
    EXPECT_GT(encodeCard(card, CardFormat::Png, recipe).size(), saved.size());
}
