// What the preview plays for an animated avatar: the card's GIF frame by frame, in the GIF's
// own colours and delays, within the avatar's frame budget. Runs on the offscreen platform,
// with no widget.

#include "animatedcard.h"
#include "cardrenderer.h"
#include "gifplayback.h"
#include "templates.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace card;

namespace {

class GifPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadBuiltinTemplates();
        const 模版信息 &模版 = 模版表.front();
        const Picture background = imaging::loadPicture(模版.背景图片);
        source.avatarBox = avatarBoxOf(模版);
        CardContent content;
        content.lines[0] = QStringLiteral("苇舟");
        content.lines[4] = QStringLiteral("除了她 不会再爱！");
        QImage clear(source.avatarBox.size(), QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        content.avatar = Picture(clear);
        source.withoutAvatar = renderCard(模版, background, content, QFont());
        content.avatar = imaging::loadPicture(builtinAvatarBytes(), source.avatarBox.size());
        source.card = renderCard(模版, background, content, QFont());
    }

    AnimatedCardSource source;
};

TEST_F(GifPlaybackTest, PlaysTheSavedGifFrameByFrame)
{
    const GifPlayback playback = gifPlayback(source);
    ASSERT_TRUE(playback.isAnimated());
    EXPECT_EQ(playback.avatarBox, source.avatarBox);
    EXPECT_EQ(playback.firstFrame.size(), source.card.size());
    ASSERT_EQ(playback.delaysMs.size(), playback.boxFrames.size());

    // The GIF that saving writes, read back as a browser reads it.
    QByteArray gif = animatedCardGif(source);
    QBuffer buffer(&gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    std::size_t f = 0;
    QImage decoded;
    while (reader.read(&decoded)) {
        ASSERT_LT(f, playback.boxFrames.size());
        QImage played = playback.firstFrame.copy();
        QPainter(&played).drawImage(playback.avatarBox.topLeft(), playback.boxFrames[f]);
        EXPECT_EQ(played.convertToFormat(QImage::Format_RGB32),
            decoded.convertToFormat(QImage::Format_RGB32))
            << "frame " << f;
        EXPECT_EQ(playback.delaysMs[f], shownDelayMs(reader.nextImageDelay() / 10))
            << "frame " << f;
        ++f;
    }
    EXPECT_EQ(f, playback.boxFrames.size());
    // The frames differ: something moves.
    EXPECT_NE(playback.boxFrames.front(), playback.boxFrames.back());
}

TEST_F(GifPlaybackTest, KeepsToTheFrameBudget)
{
    FrameBudget budget;
    budget.maxFrames = 3;
    EXPECT_EQ(gifPlayback(source, budget).boxFrames.size(), 3u);
}

TEST_F(GifPlaybackTest, AStillAvatarPlaysNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage still(40, 30, QImage::Format_RGB32);
    still.fill(Qt::green);
    source.avatarPath = dir.filePath("still.png");
    ASSERT_TRUE(still.save(source.avatarPath));
    EXPECT_FALSE(gifPlayback(source).isAnimated());

    // Nor does a file that is not a picture at all.
    source.avatarPath = dir.filePath("missing.gif");
    EXPECT_FALSE(gifPlayback(source).isAnimated());
}

TEST(GifDelays, AreShownAsBrowsersShowThem)
{
    const std::pair<int, int> cases[] = {{0, 100}, {1, 100}, {2, 20}, {10, 100}, {50, 500}};
    for (const auto &[centiseconds, milliseconds] : cases)
        EXPECT_EQ(shownDelayMs(centiseconds), milliseconds) << centiseconds;
}

} // namespace
