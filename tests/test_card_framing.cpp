// The avatar's framing and the lines that shrink to fit, drawn without a window: with both left
// as they are by default the card is exactly the card drawn before either existed.

#include "animatedcard.h"
#include "avatarframing.h"
#include "cardrenderer.h"
#include "coveringpicture.h"
#include "linefit.h"
#include "picture.h"
#include "picturecache.h"
#include "referencecard.h"
#include "templates.h"
#include "testpictures.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace card;

namespace {

QFont cardFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

const 模版信息 &firstTemplate()
{
    if (模版表.empty())
        loadBuiltinTemplates();
    return 模版表.front();
}

const Picture &background()
{
    static const Picture picture = imaging::loadPicture(firstTemplate().背景图片);
    return picture;
}

// A picture of the size whose pixel at (x, y) is colour(x, y).
template <typename Colour> QImage drawn(QSize size, Colour colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = colour(x, y);
    }
    return image;
}

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// How many pixels along a line through the box's centre are dark.
int darkRun(const QImage &card, QPoint from, QPoint step, int length)
{
    int dark = 0;
    for (int i = 0; i < length; ++i) {
        const QRgb pixel = card.pixel(from + step * i);
        dark += qRed(pixel) < 128 ? 1 : 0;
    }
    return dark;
}

TEST(CardFraming, DefaultsDrawTheCardAsBefore)
{
    const QRect box = avatarBoxOf(firstTemplate());
    const QImage noisy = drawn(box.size(),
        [](int x, int y) { return qRgba((x * 37) & 0xFF, (y * 11) & 0xFF, (x * y) & 0xFF, 255); });
    const struct
    {
        const char *name;
        QImage avatar;
        CardLines lines;
    } cases[] = {
        {"no avatar, no line", {}, {}},
        {"avatar and short lines", noisy,
            CardLines {
                QStringLiteral("昵称"), QStringLiteral("论坛"), {}, QStringLiteral("12345"), {}}},
        {"a signature past the card", noisy,
            CardLines {{{}, {}, {}, {}, QString(40, QChar(0x6C38))}}},
        {"an avatar of another size",
            drawn(QSize(30, 200), [](int, int y) { return qRgba(255, y, 0, 255); }),
            CardLines {{QStringLiteral("a"), {}, {}, {}, QStringLiteral("b")}}},
    };
    for (const auto &item : cases) {
        CardContent content;
        content.avatar = Picture(item.avatar);
        content.lines = item.lines;
        EXPECT_EQ(renderCard(firstTemplate(), background(), content, cardFont()),
            drawnAsAlways(firstTemplate(), background(), content, cardFont()))
            << item.name;
    }
}

TEST(CardFraming, CroppedPicturesKeepTheirShape)
{
    const QRect box = avatarBoxOf(firstTemplate());
    ASSERT_EQ(box.size(), QSize(90, 90));
    // A 4000 x 3000 photo with a dark disc in the middle: cropped, the disc stays round.
    const QImage photo = drawn(QSize(4000, 3000), [](int x, int y) {
        const int dx = x - 2000, dy = y - 1500;
        return dx * dx + dy * dy < 1000 * 1000 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    });
    // A strip one pixel wide, darker towards its foot.
    const QImage strip = drawn(QSize(1, 2000), [](int, int y) {
        const int level = y * 255 / 1999;
        return qRgb(level, level, level);
    });

    PictureCache cache;
    const QSize cover = croppedAvatarCover(box.size());
    const Picture coveredPhoto = cache.fromBytes(encoded(photo), cover, imaging::Sizing::Cover);
    const Picture coveredStrip = cache.fromBytes(encoded(strip), cover, imaging::Sizing::Cover);
    // Decoded just large enough for the largest zoom, in the picture's own shape, never larger
    // than the picture; a JPEG too large to decode whole is decoded scaled.
    EXPECT_EQ(coveredPhoto.image().size(), QSize(480, 360));
    EXPECT_EQ(cache.fromBytes(encoded(photo, "JPG"), cover, imaging::Sizing::Cover).image().size(),
        QSize(480, 360));
    EXPECT_EQ(coveredStrip.image().size(), QSize(1, 2000));

    CardContent content;
    content.framing.fit = AvatarFit::Crop;
    content.avatar = coveredPhoto;
    const QImage card = renderCard(firstTemplate(), background(), content, cardFont());
    const QPoint centre = box.topLeft() + QPoint(45, 45);
    const int across = darkRun(card, box.topLeft() + QPoint(0, 45), QPoint(1, 0), 90);
    const int down = darkRun(card, box.topLeft() + QPoint(45, 0), QPoint(0, 1), 90);
    // The disc's diameter is two thirds of the photo's height: 60 of the box's 90 pixels.
    EXPECT_NEAR(across, 60, 2);
    EXPECT_NEAR(down, 60, 2);
    EXPECT_EQ(card.pixel(centre), qRgb(0, 0, 0));

    // Zoomed twice and dragged to the right edge, the disc's right edge shows at the box's left.
    content.framing.zoom = 2;
    content.framing.pan = QPointF(1, 0.5);
    const QImage zoomed = renderCard(firstTemplate(), background(), content, cardFont());
    EXPECT_LT(qRed(zoomed.pixel(box.topLeft() + QPoint(2, 45))), 128);
    EXPECT_GT(qRed(zoomed.pixel(box.topLeft() + QPoint(87, 45))), 128);

    // The strip fills the box with one short piece of itself, where the pan says.
    const struct
    {
        double pan;
        int level;
    } strips[] = {{0.0, 0}, {0.5, 128}, {1.0, 255}};
    content.avatar = coveredStrip;
    content.framing.zoom = 1;
    for (const auto &item : strips) {
        content.framing.pan = QPointF(0.5, item.pan);
        const QImage stripCard = renderCard(firstTemplate(), background(), content, cardFont());
        for (const QPoint at : {QPoint(1, 1), QPoint(45, 45), QPoint(88, 88)})
            EXPECT_LE(distance(stripCard.pixel(box.topLeft() + at),
                          qRgb(item.level, item.level, item.level)),
                3)
                << "pan " << item.pan << " at " << at.x() << "," << at.y();
    }
}

TEST(CardFraming, RoundedCornersShowTheBackground)
{
    const QRect box = avatarBoxOf(firstTemplate());
    CardContent content;
    content.avatar = Picture(drawn(box.size(), [](int, int) { return qRgb(255, 0, 0); }));
    const QImage plain = renderCard(firstTemplate(), background(), content, cardFont());
    const QImage bare = background().image().convertToFormat(plain.format());
    const struct
    {
        AvatarCorners corners;
        AvatarFit fit;
        // A point inside the box that the rounding cuts off, and one it keeps.
        QPoint cut;
        QPoint kept;
    } cases[] = {
        {AvatarCorners::Circle, AvatarFit::Stretch, {3, 3}, {45, 2}},
        {AvatarCorners::Circle, AvatarFit::Crop, {86, 86}, {2, 45}},
        {AvatarCorners::Rounded, AvatarFit::Stretch, {0, 89}, {45, 0}},
        {AvatarCorners::Rounded, AvatarFit::Crop, {89, 0}, {0, 45}},
    };
    for (const auto &item : cases) {
        content.framing.corners = item.corners;
        content.framing.fit = item.fit;
        const QImage card = renderCard(firstTemplate(), background(), content, cardFont());
        for (const QPoint corner : {QPoint(0, 0), QPoint(89, 0), QPoint(0, 89), QPoint(89, 89)})
            EXPECT_EQ(card.pixel(box.topLeft() + corner), bare.pixel(box.topLeft() + corner));
        EXPECT_EQ(card.pixel(box.topLeft() + item.cut), bare.pixel(box.topLeft() + item.cut));
        EXPECT_EQ(card.pixel(box.topLeft() + item.kept), qRgb(255, 0, 0));
        EXPECT_EQ(card.pixel(box.center()), qRgb(255, 0, 0));
        // Nothing outside the box changes.
        QImage outside = card;
        QImage outsidePlain = plain;
        QPainter(&outside).fillRect(box, Qt::black);
        QPainter(&outsidePlain).fillRect(box, Qt::black);
        EXPECT_EQ(outside, outsidePlain);
    }
}

TEST(CardFraming, EveryFrameOfAnAnimatedCardIsFramed)
{
    const QRect box = avatarBoxOf(firstTemplate());
    const QImage bare = background().image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    AnimatedCardSource source;
    source.card = bare;
    source.withoutAvatar = bare;
    source.avatarBox = box;
    source.framing.corners = AvatarCorners::Circle;
    // The built-in avatar is animated.
    const AvatarFrames card = animatedCardFrames(source);
    ASSERT_GE(card.frames.size(), 2u);
    for (const QImage &frame : card.frames) {
        for (const QPoint corner : {QPoint(0, 0), QPoint(89, 0), QPoint(0, 89), QPoint(89, 89)})
            EXPECT_EQ(frame.pixel(box.topLeft() + corner), bare.pixel(box.topLeft() + corner));
        EXPECT_NE(
            frame.copy(box.adjusted(20, 20, -20, -20)), bare.copy(box.adjusted(20, 20, -20, -20)));
    }
}

TEST(CardFraming, LongLinesShrinkDownToTheSmallestSize)
{
    const 模版信息 &模版 = firstTemplate();
    const int room = background().width() - 模版.文字左边;
    const QFont font = cardFont();
    const QString caption = QStringLiteral("个性签名：");
    const auto signature = [&](int characters) {
        return QString(characters, QChar(0x6C38));
    };
    const struct
    {
        const char *name;
        QString text;
        bool cutWhole;
        bool cutShrunk;
    } cases[] = {
        {"fits as it is", signature(4), false, false},
        {"fits when smaller", signature(14), true, false},
        {"too long even at the smallest size", signature(40), true, true},
    };
    for (const auto &item : cases) {
        CardLines lines;
        lines[4] = item.text;
        EXPECT_EQ(linesPastCard(模版, lines, font, background().width()).contains(4), item.cutWhole)
            << item.name;
        EXPECT_EQ(linesPastCard(模版, lines, font, background().width(), true).contains(4),
            item.cutShrunk)
            << item.name;

        const QFont fitted = fittedLineFont(font, caption + item.text, room, true);
        const int fittedPixels = QFontInfo(fitted).pixelSize();
        EXPECT_GE(fittedPixels, SmallestFittedPixelSize) << item.name;
        EXPECT_EQ(fittedPixels < 12, item.cutWhole) << item.name;
        if (!item.cutShrunk)
            EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(caption + item.text), room)
                << item.name;

        CardContent content;
        content.lines = lines;
        const QImage whole = renderCard(模版, background(), content, font);
        content.shrinkToFit = true;
        const QImage shrunk = renderCard(模版, background(), content, font);
        EXPECT_EQ(shrunk == whole, !item.cutWhole) << item.name;
    }
    // The other lines keep their size: only the one that runs past the card is made smaller.
    EXPECT_EQ(fittedLineFont(font, QStringLiteral("短"), room, true), font);
}

} // namespace
