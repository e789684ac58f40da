// The card drawn without a window: content and a template in, a picture out. Runs on the
// offscreen platform, with no display and no widget.

#include "cardrenderer.h"
#include "picture.h"
#include "templates.h"
#include "testpictures.h"

#include <QFont>
#include <gtest/gtest.h>

using card::avatarBoxOf;
using card::CardContent;
using card::CardLines;
using card::linesPastCard;
using card::loadBuiltinTemplates;
using card::renderCard;
using card::writtenLines;
using card::模版信息;
using card::模版表;

namespace {

TEST(CardRenderer, DrawsBackgroundAvatarAndTheWrittenLinesOnly)
{
    loadBuiltinTemplates();
    ASSERT_EQ(模版表.size(), 4u);
    const 模版信息 &模版 = 模版表.front();
    const Picture background = imaging::loadPicture(模版.背景图片);
    ASSERT_FALSE(background.isNull());
    const QRect box = avatarBoxOf(模版);
    EXPECT_EQ(box, QRect(12, 32, 90, 90));

    CardContent content;
    content.avatar
        = Picture(plainPicture(box.size(), Qt::red, QImage::Format_ARGB32_Premultiplied));
    const QFont font;
    const QImage empty = renderCard(模版, background, content, font);
    ASSERT_EQ(empty.size(), QSize(300, 140));
    // No line: the background and the avatar only.
    EXPECT_EQ(empty.pixel(box.center()), qRgb(255, 0, 0));
    const QRect text(模版.文字左边, 模版.文字顶边, 300 - 模版.文字左边, 100);
    EXPECT_EQ(empty.copy(text), background.image().convertToFormat(empty.format()).copy(text));

    // A blank line takes no room: the signature is written where the nickname would be.
    content.lines[4] = QStringLiteral("除了她 不会再爱！");
    content.lines[0] = QStringLiteral("   ");
    const QImage signature = renderCard(模版, background, content, font);
    EXPECT_NE(signature.copy(text), empty.copy(text));
    const auto written = writtenLines(content.lines);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.front().first, 4);
    EXPECT_EQ(written.front().second, QStringLiteral("个性签名：除了她 不会再爱！"));
}

TEST(CardRenderer, TellsWhichLinesRunPastTheCard)
{
    loadBuiltinTemplates();
    const 模版信息 &模版 = 模版表.front();
    CardLines lines;
    lines[1] = QStringLiteral("短");
    lines[4] = QString(60, QChar(0x6C38));
    const QFont font;
    EXPECT_EQ(linesPastCard(模版, lines, font, 300), QList<int>({4}));
    EXPECT_TRUE(linesPastCard(模版, lines, font, 100000).isEmpty());
}

} // namespace
