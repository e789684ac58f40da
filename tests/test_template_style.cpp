// A template's own size, font, captions, spacing and outline or shadow, drawn with no window;
// the built-in templates draw the card as they always have.

#include "cardrenderer.h"
#include "defaultfont.h"
#include "picture.h"
#include "referencecard.h"
#include "templates.h"
#include "templatetext.h"
#include "testpictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace card;

namespace {

// Builds five lines with an empty third line. The avatar is filled red at the given box size, and
// one green pixel at its top-left corner makes the picture lopsided, so the render changes if the
// avatar is drawn shifted or flipped.
CardContent sampleContent(QSize avatarBox)
{
    CardContent content;
    content.lines = {QStringLiteral("苇舟"), QStringLiteral("苇舟小筑"), QString(),
        QStringLiteral("123456789"), QStringLiteral("除了她 不会再爱！")};
    QImage avatar = plainPicture(avatarBox, Qt::red, QImage::Format_ARGB32_Premultiplied);
    avatar.setPixelColor(0, 0, Qt::green);
    content.avatar = Picture(avatar);
    return content;
}

// Every built-in template must have an empty name, a 300×140 card and a 300×140 background. Its
// renderCard output must then equal drawnAsAlways pixel for pixel.
TEST(TemplateStyle, TheBuiltinTemplatesDrawTheCardAsAlways)
{
    loadBuiltinTemplates();
    ASSERT_EQ(qsizetype(模版表.size()), BuiltinTemplateCount);
    for (const 模版信息 &模版 : 模版表) {
        EXPECT_TRUE(模版.name.isEmpty());
        EXPECT_EQ(模版.cardSize, QSize(300, 140));
        const Picture background = imaging::loadPicture(模版.背景图片);
        ASSERT_EQ(background.image().size(), QSize(300, 140));
        const CardContent content = sampleContent(avatarBoxOf(模版).size());
        const QImage card = renderCard(模版, background, content, defaultFont());
        EXPECT_EQ(card, drawnAsAlways(模版, background, content, defaultFont()));
    }
}

// Where ink lands: the columns and rows of the card that differ from its bare background.
QRect inkBounds(const QImage &card, const QImage &bare)
{
    // Starts as a null rect, and uniting a null QRect with another gives the other, so the bounds
    // grow from the first differing pixel. An empty result means nothing differs. Both images must
    // be the same size.
    QRect ink;
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x)
            if (card.pixel(x, y) != bare.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST(TemplateStyle, ATemplateOfItsOwnSetsSizeSpacingCaptionsAndEffect)
{
    模版信息 模版;
    模版.cardSize = QSize(550, 150);
    模版.头像左边 = 0;
    模版.头像顶边 = 0;
    模版.头像宽度 = 0;
    模版.头像高度 = 0;
    模版.文字颜色 = 0xFFFFFF;
    模版.文字左边 = 200;
    模版.文字顶边 = 10;
    const Picture background(
        plainPicture(QSize(550, 150), Qt::black, QImage::Format_ARGB32_Premultiplied));
    CardContent content;
    content.lines[0] = QStringLiteral("苇舟");
    content.lines[4] = QStringLiteral("签名");
    // The same template and background with no content give the reference that inkBounds compares
    // against.
    const QImage bare = renderCard(模版, background, {}, defaultFont());
    ASSERT_EQ(bare.size(), QSize(550, 150));

    struct Case
    {
        const char *what;
        bool captions;
        int spacing;
        TextEffect effect;
    };
    const Case cases[] = {
        {"captions, spacing 20", true, 20, TextEffect::None},
        {"no captions", false, 20, TextEffect::None},
        {"spacing 40", true, 40, TextEffect::None},
        {"outline", true, 20, TextEffect::Outline},
        {"shadow", true, 20, TextEffect::Shadow},
    };
    // The effect colour is set once for every case. The checks below expect its pixels to come out
    // pure red.
    模版.effectColor = 0x0000FF;
    // Measured with the template's default captions, spacing and effect. The height formula below
    // gives zero for the first case, so those defaults must match it.
    const QRect plain = inkBounds(renderCard(模版, background, content, defaultFont()), bare);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        模版.showCaptions = c.captions;
        模版.lineSpacing = c.spacing;
        模版.textEffect = c.effect;
        const QImage card = renderCard(模版, background, content, defaultFont());
        const QRect ink = inkBounds(card, bare);
        ASSERT_FALSE(ink.isEmpty());
        // Ink may start one column left of the text origin, at 199 here, but no further.
        EXPECT_GE(ink.left(), 模版.文字左边 - 1);
        // Captions must take up more than half the plain ink width. Without them the ink must be
        // narrower than that half.
        if (c.captions)
            EXPECT_GT(ink.width(), plain.width() / 2);
        else
            EXPECT_LT(ink.width(), plain.width() / 2);
        // Extra height is the added spacing plus the effect's reach. For example, spacing 40 with
        // no effect gives 40 − 20 + 0 = 20 rows taller, an outline adds 2 rows and a shadow 1.
        EXPECT_EQ(ink.height() - plain.height(),
            c.spacing - 20
                + (c.effect == TextEffect::Outline       ? 2
                        : c.effect == TextEffect::Shadow ? 1
                                                         : 0));
        // The effect's red shows only with an effect.
        bool red = false;
        // Scanning only the ink rect is enough, because outside it the card matches the black bare
        // render.
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                red = red || card.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_EQ(red, c.effect != TextEffect::None);
        // The text itself stays in its own colour over the effect.
        bool white = false;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                white = white || card.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_TRUE(white);
    }
}

TEST(TemplateStyle, TheTemplatesFontAndABackgroundOfAnotherSize)
{
    模版信息 模版;
    模版.cardSize = QSize(120, 40);
    模版.头像宽度 = 0;
    模版.头像高度 = 0;
    模版.文字颜色 = 0xFFFFFF;
    模版.fontPixelSize = 24;
    模版.fontWeight = QFont::Bold;
    // The template's pixel size and weight override the base font. A default-constructed template
    // must return the base font unchanged.
    const QFont font = templateFont(模版, defaultFont());
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(templateFont(模版信息 {}, defaultFont()), defaultFont());

    // A background that is not at the card's size is stretched to it.
    const QImage card = renderCard(模版,
        Picture(plainPicture(QSize(10, 10), Qt::blue, QImage::Format_ARGB32_Premultiplied)), {},
        defaultFont());
    ASSERT_EQ(card.size(), QSize(120, 40));
    // The 10×10 blue background is stretched to 120×40, so even the far corner pixel is blue.
    EXPECT_EQ(card.pixel(119, 39), qRgb(0, 0, 255));

    CardLines lines;
    lines[0] = QStringLiteral("苇舟苇舟");
    EXPECT_EQ(linesPastCard(模版, lines, defaultFont(), 120), QList<int>({0}));
    模版.showCaptions = false;
    EXPECT_TRUE(linesPastCard(模版, lines, defaultFont(), 120).isEmpty());
}

} // namespace
