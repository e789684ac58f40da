#include "assets.h"
#include "avatarframes.h"
#include "cardfixture.h"
#include "cardformats.h"
#include "composition.h"
#include "export.h"
#include "fakedialoghost.h"
#include "gifwriter.h"
#include "picturecache.h"
#include "templates.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The avatar is decoded off the window's thread: the card is composed, the decode waited for,
// and the card composed again with the picture.
void composeWithAvatar(CardUnits &units)
{
    画名片(units);
    avatarPictures().waitUntilSettled();
    画名片(units);
}
} // namespace

namespace {

const QRect FirstTemplateAvatarBox(12, 32, 90, 90);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Decoded
{
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
    int loopCount = 0;
};

Decoded decodeAll(const QString &path)
{
    Decoded decoded;
    QImageReader reader(path);
    decoded.loopCount = reader.loopCount();
    QImage frame;
    while (reader.read(&frame)) {
        decoded.frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
        decoded.delaysMs.push_back(reader.nextImageDelay());
        if (!reader.canRead())
            break;
    }
    return decoded;
}

// Largest difference of any channel, and the mean over the region.
struct Difference
{
    int largest = 0;
    double mean = 0;
};

Difference difference(const QImage &a, const QImage &b, QRect region)
{
    Difference result;
    qint64 sum = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                result.largest = std::max(result.largest, std::abs(d));
                sum += std::abs(d);
            }
        }
    }
    result.mean = double(sum) / (3.0 * region.width() * region.height());
    return result;
}

// Share of the pixels outside the avatar box that kept their colour exactly.
double exactOutsideAvatar(const QImage &a, const QImage &b)
{
    int same = 0, all = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (FirstTemplateAvatarBox.contains(x, y))
                continue;
            ++all;
            same += (a.pixel(x, y) & 0xffffff) == (b.pixel(x, y) & 0xffffff);
        }
    }
    return double(same) / all;
}

// A small animated GIF of solid frames, each with its own delay.
QByteArray solidAnimation(const QList<QRgb> &colours, const std::vector<int> &delays)
{
    imaging::GifPicture gif;
    gif.width = 20;
    gif.height = 20;
    gif.palette = colours;
    gif.palette.resize(256);
    gif.loopCount = 0;
    for (qsizetype i = 0; i < colours.size(); ++i) {
        imaging::GifFrame frame;
        frame.indices.assign(400, std::uint8_t(i));
        frame.control = imaging::GifFrameControl {delays[std::size_t(i)], 1, -1};
        gif.frames.push_back(frame);
    }
    return imaging::encodeGif(gif);
}

} // namespace

class CardFormats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
        初始化模版(units);
    }

    QString save(const QString &name, int filterIndex)
    {
        host.answerNextFileDialog(dir.filePath(name), filterIndex);
        return 保存名片(units);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    FakeDialogHost host;
    QTemporaryDir dir;
    CardFixture fixture;
    CardUnits &units = fixture.units;
};

TEST_F(CardFormats, EachEntryAndTypedExtensionWritesItsFormat)
{
    struct Case
    {
        const char *typed;
        int entry;
        const char *written;
        QByteArray magic;
    };
    const Case cases[] = {
        {"entry.png", 1, "entry.png", "\x89PNG"},
        {"entry.jpg", 2, "entry.jpg", "\xff\xd8\xff"},
        {"entry.jpeg", 2, "entry.jpeg", "\xff\xd8\xff"},
        {"entry.gif", 3, "entry.gif", "GIF89a"},
        // What is typed wins over the entry chosen.
        {"typed.png", 0, "typed.png", "\x89PNG"},
        {"typed.bmp", 3, "typed.bmp", "BM"},
        {"TYPED.GIF", 1, "TYPED.GIF", "GIF89a"},
        // Without an extension the chosen entry gives it.
        {"bare", 1, "bare.png", "\x89PNG"},
        {"bare2", 2, "bare2.jpg", "\xff\xd8\xff"},
        {"bare3", 3, "bare3.gif", "GIF89a"},
        {"bare4", 0, "bare4.bmp", "BM"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(save(c.typed, c.entry), dir.filePath(c.written)) << c.typed;
        EXPECT_TRUE(readAll(dir.filePath(c.written)).startsWith(c.magic)) << c.typed;
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(CardFormats, SavedPngAndJpegDecodeToTheCard)
{
    for (int selection : {0, 3}) {
        units.组合框1->setCurrentIndex(selection);
        画名片(units);
        const QImage card = fixture.shown().convertToFormat(QImage::Format_RGB32);
        save("card.png", 1);
        EXPECT_EQ(QImage(dir.filePath("card.png")).convertToFormat(QImage::Format_RGB32), card);

        save("card.jpg", 2);
        const QImage jpeg(dir.filePath("card.jpg"));
        ASSERT_EQ(jpeg.size(), QSize(300, 140));
        const Difference d = difference(jpeg, card, jpeg.rect());
        EXPECT_LT(d.mean, 5.0) << selection;
    }
}

TEST_F(CardFormats, TheBuiltInAvatarGivesAnAnimatedCardThatLoops)
{
    const QImage card = fixture.shown().convertToFormat(QImage::Format_RGB32);
    save("animated.gif", 3);
    const Decoded gif = decodeAll(dir.filePath("animated.gif"));
    ASSERT_EQ(gif.frames.size(), 5u);
    EXPECT_EQ(gif.delaysMs, std::vector<int>(5, 100));
    EXPECT_EQ(gif.loopCount, -1) << "loops for ever";

    // Each frame is the card with that frame of the avatar, stretched into its box.
    QImageReader avatar(QStringLiteral(":/pictures/默认头像.gif"));
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        const QImage &frame = gif.frames[i];
        ASSERT_EQ(frame.size(), QSize(300, 140));
        QImage expected = card;
        {
            QPainter painter(&expected);
            painter.drawImage(FirstTemplateAvatarBox,
                avatar.read().scaled(FirstTemplateAvatarBox.size(), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation));
        }
        EXPECT_GT(exactOutsideAvatar(frame, card), 0.97) << i;
        EXPECT_LT(difference(frame, card, QRect(0, 0, 300, 140).adjusted(104, 0, 0, 0)).mean, 1.0);
        EXPECT_LT(difference(frame, expected, FirstTemplateAvatarBox).mean, 6.0) << i;
    }
    EXPECT_GT(difference(gif.frames[0], gif.frames[2], FirstTemplateAvatarBox).mean, 5.0)
        << "the avatar moves";
    // The preview is left as it was.
    EXPECT_EQ(fixture.shown().convertToFormat(QImage::Format_RGB32), card);
}

TEST_F(CardFormats, AnAvatarsOwnDelaysAndFramesCarryOver)
{
    const QList<QRgb> colours {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    units.编辑框5->setText(writeFile("moving.gif", solidAnimation(colours, {10, 25, 40})));
    composeWithAvatar(units);
    save("moving-card.gif", 3);
    const Decoded gif = decodeAll(dir.filePath("moving-card.gif"));
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.delaysMs, (std::vector<int> {100, 250, 400}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(gif.frames[i].pixel(56, 76), colours[qsizetype(i)]) << i;
}

TEST_F(CardFormats, AStillAvatarGivesOneFrameOfTheCard)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir.filePath("still.png");
    ASSERT_TRUE(red.save(path));
    units.编辑框5->setText(path);
    composeWithAvatar(units);
    const QImage card = fixture.shown().convertToFormat(QImage::Format_RGB32);
    save("still-card.gif", 3);
    const Decoded gif = decodeAll(dir.filePath("still-card.gif"));
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].pixel(56, 76), qRgb(255, 0, 0));
    EXPECT_GT(exactOutsideAvatar(gif.frames[0], card), 0.97);
    EXPECT_LT(difference(gif.frames[0], card, gif.frames[0].rect()).mean, 1.0);
}

TEST_F(CardFormats, AnAvatarThatCannotBeReadAnimatedStillSavesTheCard)
{
    // A GIF header that declares 65535 × 65535 pixels and then ends.
    QByteArray huge("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);
    const QString cases[] = {writeFile("huge.gif", huge), writeFile("text.gif", "not a picture")};
    for (const QString &avatar : cases) {
        units.编辑框5->setText(avatar);
        composeWithAvatar(units);
        const QImage card = fixture.shown().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(save("fallback.gif", 3).isEmpty()) << qPrintable(avatar);
        const Decoded gif = decodeAll(dir.filePath("fallback.gif"));
        ASSERT_FALSE(gif.frames.empty());
        EXPECT_GT(exactOutsideAvatar(gif.frames[0], card), 0.97);
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(AvatarFrames, ReadingStaysWithinItsBudget)
{
    const QList<QRgb> colours {
        qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9), qRgb(99, 9, 9)};
    const QByteArray five = solidAnimation(colours, {1, 2, 3, 4, 5});
    struct Case
    {
        FrameBudget budget;
        std::size_t frames;
    };
    const Case cases[] = {
        {{}, 5},
        {{3, 4096, 1 << 20}, 3},
        // 400 pixels a frame: two frames fit.
        {{100, 4096, 800}, 2},
        // The declared size is too large.
        {{100, 19, 1 << 20}, 0},
    };
    for (const Case &c : cases) {
        QBuffer buffer;
        buffer.setData(five);
        buffer.open(QIODevice::ReadOnly);
        const AvatarFrames read = readAvatarFrames(&buffer, QSize(9, 9), c.budget);
        EXPECT_EQ(read.frames.size(), c.frames);
        EXPECT_EQ(read.delaysCentiseconds.size(), c.frames);
        for (const QImage &frame : read.frames)
            EXPECT_EQ(frame.size(), QSize(9, 9));
    }
}

TEST(CardFormatsTable, AvatarFilterKeepsItsFirstEntryAndListsWhatIsDrawn)
{
    const QString filter = cardformats::avatarFilter();
    EXPECT_TRUE(filter.startsWith("图片文件(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif|所有图片|"));
    EXPECT_TRUE(filter.endsWith("|所有文件(*)|*"));
    const QStringList allPictures = filter.split('|').at(3).split(';');
    for (const char *drawn : {"*.png", "*.jpeg", "*.bmp", "*.gif", "*.JPG", "*.PNG", "*.JPEG",
             "*.webp", "*.avif", "*.heic", "*.tiff", "*.svg", "*.svgz", "*.ico", "*.cur", "*.WEBP"})
        EXPECT_TRUE(allPictures.contains(drawn)) << drawn;
    // Offered only when drawn: formats Qt may read through a plugin but the avatar never shows.
    for (const char *notDrawn : {"*.tga", "*.wbmp", "*.icns", "*.jp2", "*.pdf"})
        EXPECT_FALSE(allPictures.contains(notDrawn)) << notDrawn;
}
