/*
 * Checks the formats 保存名片 writes besides BMP and how the animated GIF card is built. The tests
 * cover which format a filter entry or typed extension yields, that PNG and JPEG decode to the
 * preview, that avatar animations become card frames with their delays, and that avatar reading
 * keeps to its frame, pixel and time budget. The GIF tests call reduceCard and encodeCardGif
 * directly and compare three readings of the result: framesOf painting the reduced indices, Qt's
 * reader, and giflib decoded and painted here frame over frame. psnr, difference and
 * heldColoursShownOtherwise measure how close the shown colours stay to the card, with the avatar
 * box judged apart from the rest.
 */
#include "animatedcard.h"
#include "assets.h"
#include "avatarframes.h"
#include "cardfixture.h"
#include "cardformats.h"
#include "cardgif.h"
#include "composition.h"
#include "export.h"
#include "fakedialoghost.h"
#include "gifwriter.h"
#include "imageframes.h"
#include "picturecache.h"
#include "picturefiles.h"
#include "psnr.h"
#include "quantizer.h"
#include "templates.h"
#include "testfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <gif_lib.h>
#include <gtest/gtest.h>

using ui::animatedCardSource;
using ui::avatarBox;
using ui::CardUnits;
using ui::composeCard;
using ui::SaveProgress;
using ui::保存名片;
using ui::初始化模版;
using ui::画名片;

using card::animatedCardFrames;
using card::builtinAvatarBytes;
using card::encodeCardGif;
using card::IndexedCard;
using card::IndexedFrame;
using card::reduceCard;

namespace {

// A 90 × 90 box at (12, 32), so its right edge is x = 101 and its bottom edge y = 121.
const QRect FirstTemplateAvatarBox(12, 32, 90, 90);

struct Decoded
{
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
    // Holds the count as QImageReader reports it; the animated card expects -1 for endless
    // looping.
    int loopCount = 0;
};

Decoded decodeAll(const QString &path)
{
    Decoded decoded;
    QImageReader reader(path);
    // Read before any frame is decoded.
    decoded.loopCount = reader.loopCount();
    QImage frame;
    while (reader.read(&frame)) {
        decoded.frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
        // Each delay is paired with the frame just read.
        decoded.delaysMs.push_back(reader.nextImageDelay());
        // canRead ends the loop after the last frame instead of relying on read failing.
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

// Compares with pixel() over the inclusive bounds of the region, which must lie inside both
// images.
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
    // The sum covers three channels per pixel. For example, a 2 × 1 region with one pixel off by 6
    // in red gives largest 6 and mean 6 / (3 × 2) = 1.
    result.mean = double(sum) / (3.0 * region.width() * region.height());
    return result;
}

// The least PSNR of the card around the avatar in a GIF: no one can tell it from the card.
constexpr double AroundPsnrFloor = 52.0;

double psnrAroundAvatar(const QImage &shown, const QImage &card, QRect box = FirstTemplateAvatarBox)
{
    // As the tests use the last argument, false measures the card around the box and true measures
    // inside it.
    return psnr(shown, card, box, false);
}

// Pixels outside the avatar box whose colour the palette holds but that are shown otherwise.
int heldColoursShownOtherwise(
    const QImage &shown, const QImage &card, QRect box, const QList<QRgb> &palette)
{
    int wrong = 0;
    for (int y = 0; y < card.height(); ++y) {
        for (int x = 0; x < card.width(); ++x) {
            // Alpha is forced opaque on both sides, so alpha bits cannot hide or create a
            // mismatch.
            const QRgb colour = card.pixel(x, y) | 0xff000000u;
            // A pixel counts only when it lies outside the box, its card colour is exactly a
            // palette entry, and the shown colour differs. Such a colour could have been shown
            // exactly.
            wrong += !box.contains(x, y) && palette.contains(colour)
                && (shown.pixel(x, y) | 0xff000000u) != colour;
        }
    }
    return wrong;
}

// A small animated GIF of solid frames, each with its own delay.
QByteArray solidAnimation(const QList<QRgb> &colours, const std::vector<int> &delays)
{
    imaging::GifPicture gif;
    gif.width = 20;
    gif.height = 20;
    gif.palette = colours;
    // Padded to 256 entries. Frame i fills all 400 pixels with index i, so it shows colours[i].
    gif.palette.resize(256);
    gif.loopCount = 0;
    for (qsizetype i = 0; i < colours.size(); ++i) {
        imaging::GifFrame frame;
        frame.indices.assign(400, std::uint8_t(i));
        // Delays are given in centiseconds: 10, 25 and 40 come back from Qt as 100, 250 and 400
        // ms.
        frame.control = imaging::GifFrameControl {delays[std::size_t(i)], 1, -1};
        gif.frames.push_back(frame);
    }
    return imaging::encodeGif(gif);
}

// Frames decoded by Qt's reader, which composes each frame over the ones before.
std::vector<QImage> framesByQt(const QByteArray &gif)
{
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readFrames(reader);
}

struct GiflibFrames
{
    std::vector<QImage> frames;
    // Where each frame's image sits on the screen.
    std::vector<QRect> areas;
};

int readFromBuffer(GifFileType *file, GifByteType *data, int length)
{
    // giflib's input callback. UserData is the QBuffer handed to DGifOpen, and the count of bytes
    // read is returned.
    return int(
        static_cast<QBuffer *>(file->UserData)->read(reinterpret_cast<char *>(data), length));
}

// Frames decoded with giflib and drawn here, one over the other as a viewer does: a second,
// independent reading of what the file says.
GiflibFrames framesByGiflib(const QByteArray &gif)
{
    GiflibFrames result;
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType *file = DGifOpen(&buffer, readFromBuffer, &error);
    // On open failure the result is empty, and comparisons against expected frames then fail.
    if (!file)
        return result;
    if (DGifSlurp(file) == GIF_OK) {
        // One screen of the logical size, starting black, takes each image in turn. Sub-rectangles
        // and transparent pixels therefore keep what earlier frames left.
        QImage screen(file->SWidth, file->SHeight, QImage::Format_RGB32);
        screen.fill(Qt::black);
        for (int i = 0; i < file->ImageCount; ++i) {
            const SavedImage &image = file->SavedImages[i];
            // Starting with no transparent colour means a frame without a graphics control
            // extension paints every index.
            GraphicsControlBlock control {};
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(file, i, &control);
            // Painting over the previous frame models only "do not dispose", so every frame after
            // the first must declare it.
            EXPECT_TRUE(control.DisposalMode == DISPOSE_DO_NOT || i == 0) << i;
            const ColorMapObject *map
                = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
            const GifImageDesc &desc = image.ImageDesc;
            for (int y = 0; y < desc.Height; ++y) {
                for (int x = 0; x < desc.Width; ++x) {
                    // The raster is row-major at the image's own width, offset by its Left and Top
                    // on the screen.
                    const int index = image.RasterBits[y * desc.Width + x];
                    if (index == control.TransparentColor)
                        continue;
                    const GifColorType &c = map->Colors[index];
                    screen.setPixel(desc.Left + x, desc.Top + y, qRgb(c.Red, c.Green, c.Blue));
                }
            }
            // Copied because the same screen keeps changing for the next frame.
            result.frames.push_back(screen.copy());
            result.areas.emplace_back(desc.Left, desc.Top, desc.Width, desc.Height);
        }
    }
    DGifCloseFile(file, &error);
    return result;
}

// The reduced card's frames in their colours, each later one drawn over the one before.
std::vector<QImage> framesOf(const IndexedCard &card)
{
    std::vector<QImage> frames;
    // The screen is not filled, so the first frame is expected to set every pixel. The encoder's
    // first frame has no transparent index, as a later test checks.
    QImage screen(card.size, QImage::Format_RGB32);
    for (const IndexedFrame &indexed : card.frames) {
        for (int y = 0; y < card.size.height(); ++y) {
            for (int x = 0; x < card.size.width(); ++x) {
                const auto index = indexed.indices[std::size_t(y * card.size.width() + x)];
                // A transparent index leaves the previous frame's colour showing, as a GIF viewer
                // does.
                if (index != indexed.transparentIndex)
                    screen.setPixel(x, y, card.palette.at(index) | 0xff000000u);
            }
        }
        frames.push_back(screen.copy());
    }
    return frames;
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

    // Answers the dialog with a path in the temporary folder and a filter entry: 0 BMP, 1 PNG, 2
    // JPEG, 3 GIF.
    QString save(const QString &name, int filterIndex)
    {
        host.answerNextFileDialog(dir.filePath(name), filterIndex);
        return 保存名片(units);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        // EXPECT, not ASSERT, so a failed write is reported and the test goes on.
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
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
    // Each save is judged by its returned path and by the file's leading magic bytes. No message
    // may appear for any of them.
    for (const Case &c : cases) {
        EXPECT_EQ(save(c.typed, c.entry), dir.filePath(c.written)) << c.typed;
        EXPECT_TRUE(readFileBytes(dir.filePath(c.written)).startsWith(c.magic)) << c.typed;
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(CardFormats, SavedPngAndJpegDecodeToTheCard)
{
    // Templates 1 and 4. PNG is lossless and must equal the card exactly; JPEG must stay under a
    // mean channel difference of 5.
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
    // With no avatar path set, the card uses the built-in animated avatar.
    save("animated.gif", 3);
    const Decoded gif = decodeAll(dir.filePath("animated.gif"));
    ASSERT_EQ(gif.frames.size(), 5u);
    // Five frames of 100 ms each.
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
            // IgnoreAspectRatio stretches the avatar to the box, as the card does.
            painter.drawImage(FirstTemplateAvatarBox,
                avatar.read().scaled(FirstTemplateAvatarBox.size(), Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation));
        }
        EXPECT_GE(psnrAroundAvatar(frame, card), AroundPsnrFloor) << i;
        // adjusted(104, 0, 0, 0) keeps x from 104 on, just right of the box, where the frame must
        // match the card almost exactly.
        EXPECT_LT(difference(frame, card, QRect(0, 0, 300, 140).adjusted(104, 0, 0, 0)).mean, 1.0);
        // Inside the box the GIF's palette allows a mean difference of up to 6.
        EXPECT_LT(difference(frame, expected, FirstTemplateAvatarBox).mean, 6.0) << i;
    }
    // Frames 0 and 2 must differ inside the box, or the card would not really animate.
    EXPECT_GT(difference(gif.frames[0], gif.frames[2], FirstTemplateAvatarBox).mean, 5.0)
        << "the avatar moves";
    // The preview is left as it was.
    EXPECT_EQ(fixture.shown().convertToFormat(QImage::Format_RGB32), card);
}

TEST_F(CardFormats, AnAvatarsOwnDelaysAndFramesCarryOver)
{
    const QList<QRgb> colours {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // Three solid 20 × 20 frames of 10, 25 and 40 centiseconds.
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
    // A still avatar gives exactly one frame, not a repeated animation.
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].pixel(56, 76), qRgb(255, 0, 0));
    EXPECT_GE(psnrAroundAvatar(gif.frames[0], card), AroundPsnrFloor);
    // Over the whole frame, avatar included, the mean difference stays under 1.
    EXPECT_LT(difference(gif.frames[0], card, gif.frames[0].rect()).mean, 1.0);
}

TEST_F(CardFormats, AnAvatarThatCannotBeReadAnimatedStillSavesTheCard)
{
    // A GIF header that declares 65535 × 65535 pixels and then ends.
    QByteArray huge("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);
    // A truncated header and a text file. Neither reads as an animation, yet the GIF card must
    // still be saved without a message.
    const QString cases[] = {writeFile("huge.gif", huge), writeFile("text.gif", "not a picture")};
    for (const QString &avatar : cases) {
        units.编辑框5->setText(avatar);
        composeWithAvatar(units);
        const QImage card = fixture.shown().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(save("fallback.gif", 3).isEmpty()) << qPrintable(avatar);
        const Decoded gif = decodeAll(dir.filePath("fallback.gif"));
        ASSERT_FALSE(gif.frames.empty());
        EXPECT_GE(psnrAroundAvatar(gif.frames[0], card), AroundPsnrFloor);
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
    // As these cases use them, the three budget values are a frame count, a largest side and a
    // pixel total. A count of 3 keeps three frames, 800 pixels takes two 400-pixel frames, and a
    // side limit of 19 refuses the 20-pixel screen.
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
        // Delays stay paired with frames, and every frame is scaled to the requested 9 × 9.
        EXPECT_EQ(read.frames.size(), c.frames);
        EXPECT_EQ(read.delaysCentiseconds.size(), c.frames);
        for (const QImage &frame : read.frames)
            EXPECT_EQ(frame.size(), QSize(9, 9));
    }
}

TEST(CardFormatsTable, AvatarFilterKeepsItsFirstEntryAndListsWhatIsDrawn)
{
    const QString filter = card::formats::avatarFilter();
    EXPECT_TRUE(filter.startsWith("图片文件(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif|所有图片|"));
    EXPECT_TRUE(filter.endsWith("|所有文件(*)|*"));
    // Split on '|', index 3 is the pattern list of the entry after the first.
    const QStringList allPictures = filter.split('|').at(3).split(';');
    for (const char *drawn : {"*.png", "*.jpeg", "*.bmp", "*.gif", "*.JPG", "*.PNG", "*.JPEG",
             "*.webp", "*.avif", "*.heic", "*.tiff", "*.svg", "*.svgz", "*.ico", "*.cur", "*.WEBP"})
        EXPECT_TRUE(allPictures.contains(drawn)) << drawn;
    // Offered only when drawn: formats Qt may read through a plugin but the avatar never shows.
    for (const char *notDrawn : {"*.tga", "*.wbmp", "*.icns", "*.jp2", "*.pdf"})
        EXPECT_FALSE(allPictures.contains(notDrawn)) << notDrawn;
}

TEST_F(CardFormats, EveryFrameOfTheAnimatedCardIsTheCardComposedForIt)
{
    for (int selection : {0, 3}) {
        units.组合框1->setCurrentIndex(selection);
        画名片(units);
        const QRect box = avatarBox(units);
        // animatedCardFrames builds a whole card for each avatar frame. Each must equal what
        // composeCard draws on 合成画板 for the same avatar frame read at the box's size.
        const AvatarFrames card = animatedCardFrames(animatedCardSource(units));

        QBuffer builtin;
        builtin.setData(builtinAvatarBytes());
        builtin.open(QIODevice::ReadOnly);
        const AvatarFrames avatar = readAvatarFrames(&builtin, box.size());
        ASSERT_EQ(card.frames.size(), 5u);
        ASSERT_EQ(avatar.frames.size(), 5u);
        for (std::size_t i = 0; i < avatar.frames.size(); ++i) {
            ASSERT_TRUE(composeCard(units, &avatar.frames[i]));
            EXPECT_EQ(card.frames[i].convertToFormat(QImage::Format_RGB32),
                units.合成画板->image().convertToFormat(QImage::Format_RGB32))
                << selection << " " << i;
        }
        // The composition board is cleared after the comparisons.
        units.合成画板->clear();

        // The file shows each frame in the GIF's colours, read by Qt and by giflib alike; the
        // frames after the first are stored inside the avatar box only.
        const IndexedCard reduced = reduceCard(card.frames, box);
        const std::vector<QImage> expected = framesOf(reduced);
        // The same frames are encoded with their delays and the avatar box.
        const QByteArray gif = encodeCardGif(card.frames, card.delaysCentiseconds, box);
        EXPECT_EQ(framesByQt(gif), expected) << selection;
        const GiflibFrames read = framesByGiflib(gif);
        EXPECT_EQ(read.frames, expected) << selection;
        for (std::size_t i = 1; i < read.areas.size(); ++i)
            EXPECT_TRUE(box.contains(read.areas[i])) << i;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_GE(psnrAroundAvatar(expected[i], card.frames[i], box), AroundPsnrFloor) << i;
            EXPECT_EQ(
                heldColoursShownOtherwise(expected[i], card.frames[i], box, reduced.palette), 0)
                << i;
        }
    }
}

TEST(CardGif, ChangedRectanglesDecodeToEveryFrame)
{
    const QColor colours[] = {Qt::white, Qt::red, Qt::blue, Qt::darkGreen};
    // Frames are 40 × 30 and white, with the listed rectangles painted in one of the four colours.
    auto frame = [&](const std::vector<std::pair<QRect, int>> &patches) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colours[0]);
        QPainter painter(&image);
        for (const auto &[rect, colour] : patches)
            painter.fillRect(rect, colours[colour]);
        return image;
    };
    struct Case
    {
        const char *name;
        std::vector<QImage> frames;
    };
    const Case cases[] = {
        {"nothing changes", {frame({}), frame({}), frame({})}},
        {"a corner changes", {frame({}), frame({{QRect(35, 25, 5, 5), 1}}), frame({})}},
        {"two far spots", {frame({{QRect(0, 0, 2, 2), 2}}), frame({{QRect(38, 28, 2, 2), 3}})}},
        {"everything",
            {frame({}), frame({{QRect(0, 0, 40, 30), 1}}),
                frame({{QRect(0, 0, 40, 30), 2}, {QRect(5, 5, 9, 9), 3}})}},
        {"stripes",
            {frame({{QRect(0, 10, 40, 1), 1}, {QRect(0, 20, 40, 1), 1}}),
                frame({{QRect(0, 10, 40, 1), 2}, {QRect(0, 20, 40, 1), 2}})}},
    };
    for (const Case &c : cases) {
        // An empty box leaves the changed rectangles to be found from the frames alone. Four
        // colours fit any palette, so both decoders must give back every frame exactly.
        const QByteArray gif = encodeCardGif(c.frames, std::vector<int>(c.frames.size(), 7), {});
        EXPECT_EQ(framesByQt(gif), c.frames) << c.name;
        EXPECT_EQ(framesByGiflib(gif).frames, c.frames) << c.name;
    }
}

TEST(CardGif, TheAvatarStaysStillWhereItDoesNotMove)
{
    // A smooth portrait-like gradient, dithered, with a spot that moves in one corner.
    const QRect box(12, 32, 90, 90);
    std::vector<QImage> frames;
    for (int f = 0; f < 3; ++f) {
        // A background of 300 colours, which take nearly all of the palette.
        QImage card(300, 140, QImage::Format_RGB32);
        for (int y = 0; y < card.height(); ++y) {
            for (int x = 0; x < card.width(); ++x)
                card.setPixel(x, y, qRgb(40 + x % 150, 80 + x / 150 * 60, 160));
        }
        QPainter painter(&card);
        QRadialGradient face(box.center(), 70);
        face.setColorAt(0, QColor(255, 228, 204));
        face.setColorAt(1, QColor(122, 58, 32));
        painter.fillRect(box, face);
        // A 6 × 6 yellow spot moves 4 pixels right per frame along the box's top rows.
        painter.fillRect(QRect(box.topLeft() + QPoint(4 * f, 0), QSize(6, 6)), Qt::yellow);
        frames.push_back(card);
    }
    const IndexedCard reduced = reduceCard(frames, box);
    ASSERT_EQ(reduced.frames.size(), 3u);
    // What did not move is left as it was shown: transparent in the later frames.
    const QRect still = box.adjusted(0, 8, 0, 0);
    for (int y = still.top(); y <= still.bottom(); ++y) {
        for (int x = still.left(); x <= still.right(); ++x) {
            // Index into the 300-wide row-major raster.
            const auto i = std::size_t(y * 300 + x);
            for (std::size_t f : {1u, 2u}) {
                ASSERT_EQ(reduced.frames[f].indices[i], reduced.frames[f].transparentIndex)
                    << f << ": " << x << "," << y;
            }
        }
    }
}

namespace {

// Cards of 300 × 140 for the GIF's tests, with the avatar box of the first template.
QImage cardBackground(const char *kind)
{
    QImage card(300, 140, QImage::Format_RGB32);
    if (QByteArray(kind) == "close shades") {
        // 300 colours, each next to one a step away: like the templates' gradients.
        for (int y = 0; y < card.height(); ++y) {
            for (int x = 0; x < card.width(); ++x)
                card.setPixel(x, y, qRgb(40 + x % 150, 80 + x / 150 * 60, 160));
        }
    } else {
        // Broad bands of a few colours, and six colours far from all others in dots of four
        // pixels, as thin lines of text are: too rare to count, too far off to be merged.
        const QRgb bands[] = {qRgb(250, 250, 245), qRgb(30, 40, 90), qRgb(200, 60, 40)};
        for (int y = 0; y < card.height(); ++y) {
            for (int x = 0; x < card.width(); ++x)
                card.setPixel(x, y, bands[y * 3 / card.height()]);
        }
        const QColor text[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
        QPainter painter(&card);
        // Eighteen 2 × 2 dots in three rows at x 110 to 260, all to the right of the avatar box.
        for (int i = 0; i < 18; ++i)
            painter.fillRect(QRect(110 + (i % 6) * 30, 10 + (i / 6) * 45, 2, 2), text[i % 6]);
    }
    return card;
}

void drawAvatar(QImage &card, QRect box, const char *kind, int frame)
{
    if (QByteArray(kind) == "smooth") {
        QPainter painter(&card);
        // The gradient's centre moves 3 pixels right per frame.
        QRadialGradient face(box.center() + QPoint(frame * 3, 0), 70);
        face.setColorAt(0, QColor(255, 228, 204));
        face.setColorAt(1, QColor(122, 58, 32));
        painter.fillRect(box, face);
        return;
    }
    // Seed 7 + frame makes each frame's noise reproducible and different from the other frames'.
    QRandomGenerator noise(quint32(7 + frame));
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            // base runs from 0 to 178 across the 90 columns. bounded(-40, 40) adds -40 to 39 per
            // channel, clamped to 0–255.
            const int base = (x - box.left()) * 2;
            card.setPixel(x, y,
                qRgb(std::clamp(base + noise.bounded(-40, 40), 0, 255),
                    std::clamp(120 + noise.bounded(-40, 40), 0, 255),
                    std::clamp(255 - base + noise.bounded(-40, 40), 0, 255)));
        }
    }
}

} // namespace

TEST(CardGif, TheTemplateStaysWithinItsBoundAndTheAvatarTakesTheRest)
{
    const QRect box(12, 32, 90, 90);
    struct Case
    {
        const char *background;
        const char *avatar;
        // avatarFloor bounds the PSNR inside the box, and aroundFloor the PSNR outside it.
        double avatarFloor;
        double aroundFloor;
    };
    const Case cases[] = {
        {"close shades", "smooth", 55, AroundPsnrFloor},
        {"close shades", "noisy", 30, AroundPsnrFloor},
        // Colours too rare to keep are kept when merging them would be seen.
        {"far colours", "smooth", 55, 99},
        {"far colours", "noisy", 30, 99},
    };
    for (const Case &c : cases) {
        QImage card = cardBackground(c.background);
        drawAvatar(card, box, c.avatar, 0);
        // One frame and no delays.
        const std::vector<QImage> shown = framesByQt(encodeCardGif({card}, {}, box));
        ASSERT_EQ(shown.size(), 1u) << c.background << ", " << c.avatar;
        EXPECT_GE(psnr(shown[0], card, box, true), c.avatarFloor)
            << c.background << ", " << c.avatar;
        // With a usual mean-squared PSNR, one channel off by one level over the roughly 34,000
        // pixels around the box already gives about 98 dB. A floor of 99 therefore asks the
        // far-colour background to come back exact.
        EXPECT_GE(psnrAroundAvatar(shown[0], card, box), c.aroundFloor)
            << c.background << ", " << c.avatar;
        const IndexedCard reduced = reduceCard({card}, box);
        EXPECT_EQ(heldColoursShownOtherwise(shown[0], card, box, reduced.palette), 0)
            << c.background << ", " << c.avatar;
    }
}

TEST(CardGif, AnAnimatedCardSharesOnePaletteAndStoresWhatChanged)
{
    const QRect box(12, 32, 90, 90);
    std::vector<QImage> frames;
    for (int f = 0; f < 3; ++f) {
        QImage card = cardBackground("close shades");
        // Frames 0 and 2 are noisy and frame 1 is smooth, each shifted by its frame number.
        drawAvatar(card, box, f == 1 ? "smooth" : "noisy", f);
        frames.push_back(card);
    }
    // The last frame changes only a patch, to one colour.
    const QRect patch(box.topLeft() + QPoint(10, 10), QSize(4, 4));
    {
        QImage card = frames.back();
        QPainter(&card).fillRect(patch, Qt::yellow);
        frames.push_back(card);
    }
    // Four frames of 10 centiseconds each.
    const QByteArray gif = encodeCardGif(frames, std::vector<int>(frames.size(), 10), box);
    const std::vector<QImage> shown = framesByQt(gif);
    ASSERT_EQ(shown.size(), frames.size());
    const GiflibFrames read = framesByGiflib(gif);
    // giflib must paint the same frames as Qt reads.
    EXPECT_EQ(read.frames, shown);
    EXPECT_EQ(shown, framesOf(reduceCard(frames, box)));
    for (std::size_t f = 0; f < frames.size(); ++f) {
        EXPECT_GE(psnr(shown[f], frames[f], box, true), 30) << f;
        EXPECT_GE(psnrAroundAvatar(shown[f], frames[f], box), AroundPsnrFloor) << f;
    }
    EXPECT_EQ(shown[3].pixel(patch.topLeft() + QPoint(1, 1)), qRgb(255, 255, 0));
    ASSERT_EQ(read.areas.size(), 4u);
    // The last frame differs from the one before only in the patch, so its stored rectangle lies
    // within it.
    EXPECT_TRUE(patch.contains(read.areas[3])) << "only the patch is stored";

    // One table for all frames, written once; its last entry is only ever the transparent one.
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType *file = DGifOpen(&buffer, readFromBuffer, &error);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    ASSERT_EQ(file->ImageCount, 4);
    ASSERT_NE(file->SColorMap, nullptr);
    // A single global table of 256 entries, with no local map on any frame.
    EXPECT_EQ(file->SColorMap->ColorCount, 256);
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage &image = file->SavedImages[i];
        EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << i;
        GraphicsControlBlock control {};
        ASSERT_EQ(DGifSavedExtensionToGCB(file, i, &control), GIF_OK) << i;
        // The first frame has no transparent colour, since it sits on nothing; each later frame
        // uses index 255.
        EXPECT_EQ(control.TransparentColor, i == 0 ? NO_TRANSPARENT_COLOR : 255) << i;
        const int pixels = image.ImageDesc.Width * image.ImageDesc.Height;
        if (i == 0) {
            // The first frame must never use index 255.
            EXPECT_EQ(std::count(image.RasterBits, image.RasterBits + pixels, 255), 0);
        }
    }
    DGifCloseFile(file, &error);
}

TEST(CardGif, APixelThatChangesWithinItsEntryIsNotStoredAgain)
{
    // The second frame lifts every avatar pixel's blue by one level: a change the palette's
    // steps mostly cannot show, so most of those pixels keep the entry they showed.
    const QRect box(12, 32, 90, 90);
    QImage first = cardBackground("far colours");
    drawAvatar(first, box, "noisy", 0);
    QImage second = first;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = first.pixel(x, y);
            // Blue is clamped at 255, so pixels already at the top stay as they were.
            second.setPixel(x, y, qRgb(qRed(p), qGreen(p), std::min(qBlue(p) + 1, 255)));
        }
    }
    const std::vector<QImage> frames {first, second};
    const IndexedCard reduced = reduceCard(frames, box);
    ASSERT_EQ(reduced.frames.size(), 2u);
    const auto &later = reduced.frames[1];
    const auto stored = std::count_if(later.indices.begin(), later.indices.end(),
        [&](std::uint8_t index) { return index != later.transparentIndex; });
    // Fewer than a quarter of the 8,100 box pixels, that is under 2,025, may be stored again in
    // the second frame.
    EXPECT_LT(stored, box.width() * box.height() / 4);
    const QByteArray gif = encodeCardGif(frames, {10, 10}, box);
    EXPECT_EQ(framesByQt(gif), framesOf(reduced));
}

TEST(Quantizer, RefiningTheCutLowersTheError)
{
    // Squared error of the picture in its reduced colours.
    auto errorOf = [](const QImage &picture, const imaging::IndexedPicture &reduced) {
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                const QRgb q
                    = reduced.palette.at(reduced.indices[std::size_t(y * picture.width() + x)]);
                for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                    sum += double(d) * d;
            }
        }
        return sum;
    };
    for (const char *kind : {"smooth", "noisy"}) {
        QImage picture(90, 90, QImage::Format_RGB32);
        drawAvatar(picture, picture.rect(), kind, 0);
        imaging::QuantizeOptions options;
        options.entries = 64;
        // The plain cut with 64 entries is the error to beat.
        const double cut = errorOf(picture, imaging::quantize(picture, options));
        // Two refinement rounds must lower the error while keeping all 64 entries.
        options.refinementRounds = 2;
        const imaging::IndexedPicture refined = imaging::quantize(picture, options);
        EXPECT_EQ(refined.palette.size(), 64) << kind;
        EXPECT_LT(errorOf(picture, refined), cut) << kind;
        // paletteOnly gives the same palette but maps no pixels, leaving indices empty.
        options.paletteOnly = true;
        const imaging::IndexedPicture paletteOnly = imaging::quantize(picture, options);
        EXPECT_EQ(paletteOnly.palette, refined.palette) << kind;
        EXPECT_TRUE(paletteOnly.indices.empty()) << kind;
    }
}

TEST(CardGif, DitheringKeepsTheMeanColourWherePlainMappingMakesBands)
{
    // Between two entries, a colour a fifth of the way or more from either is drawn as a
    // mixture whose mean over the threshold map is the colour; the nearest entry alone would
    // turn a gradient into flat steps. A red entry is no part of a grey's mixture.
    imaging::NearestColour palette({qRgb(0, 0, 0), qRgb(200, 200, 200), qRgb(255, 0, 0)});
    for (int grey : {45, 70, 100, 130, 155}) {
        int sum = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                sum += palette.dithered(qRgb(grey, grey, grey), imaging::orderedThreshold(x, y));
        }
        // Black adds nothing and red would add 2, so sum counts the cells that pick grey 200 over
        // the 8 × 8 threshold map. For grey 100, about 32 of 64 cells give 32 / 64 × 200 = 100.
        // The tolerance is one cell's worth, 200 / 64, plus one.
        EXPECT_NEAR(sum / 64.0 * 200, grey, 200 / 64.0 + 1) << grey;
    }
    // At threshold 0 an exact entry colour maps to its own index, 1.
    EXPECT_EQ(palette.dithered(qRgb(200, 200, 200), 0.0), 1) << "an entry's own colour stays";
}

TEST(AvatarFrames, AFrameCountsAsTheScreenItIsDecodedTo)
{
    // Each one-pixel frame comes back from the reader as the whole 2800 × 2800 screen: the
    // budget of 32 Mpx holds four of them.
    const QByteArray hostile = picturefiles::gifOfTinyFrames(2800, 100);
    // The file stays under 4 KiB while each frame decodes to the whole screen.
    EXPECT_LT(hostile.size(), 4096);
    QBuffer buffer;
    buffer.setData(hostile);
    buffer.open(QIODevice::ReadOnly);
    // Only the pixels count here, however slow the build.
    FrameBudget budget;
    // Ten minutes, so only the pixel limit can stop the reading. 2800 × 2800 is 7,840,000 pixels;
    // four frames make 31,360,000 and five would pass 32 Mpx.
    budget.maxMilliseconds = 600'000;
    EXPECT_EQ(readAvatarFrames(&buffer, QSize(90, 90), budget).frames.size(), 4u);
}

TEST(AvatarFrames, ReadingStopsAtItsTimeBudget)
{
    QBuffer buffer;
    buffer.setData(picturefiles::gifOfNoiseFrames(566, 100));
    buffer.open(QIODevice::ReadOnly);
    FrameBudget budget;
    // At 1 ms, the hundred noise frames of side 566 cannot all be read.
    budget.maxMilliseconds = 1;
    EXPECT_LT(readAvatarFrames(&buffer, QSize(90, 90), budget).frames.size(), 100u);
}

TEST_F(CardFormats, AnAnimatedSaveIsMadeOffTheWindowsThreadAndReportedOnceOnDisk)
{
    struct Case
    {
        const char *name;
        QByteArray avatar;
        QString target;
        bool written;
    };
    const Case cases[] = {
        {"huge screen", picturefiles::gifOfTinyFrames(2800, 100), dir.filePath("a.gif"), true},
        {"noise", picturefiles::gifOfNoiseFrames(566, 100), dir.filePath("b.gif"), true},
        {"built-in avatar, no such folder", {}, dir.filePath("gone/c.gif"), false},
    };
    for (const Case &c : cases) {
        // An empty avatar leaves the path blank, so the card uses the built-in avatar.
        units.编辑框5->setText(c.avatar.isEmpty() ? QString() : writeFile("avatar.gif", c.avatar));
        画名片(units);
        std::vector<bool> working;
        QStringList saved;
        SaveProgress progress;
        progress.working = [&](bool on) {
            working.push_back(on);
        };
        progress.saved = [&](const QString &path) {
            saved << path;
        };
        host.answerNextFileDialog(c.target, 3);
        // An animated save returns empty at once; its outcome arrives later through progress.
        EXPECT_TRUE(保存名片(units, &progress).isEmpty()) << c.name;
        // Nothing is reported before the window's thread hears back from the save.
        EXPECT_EQ(working, std::vector<bool> {true}) << c.name;
        EXPECT_TRUE(saved.isEmpty()) << c.name;

        const QDeadlineTimer patience(120'000);
        // Events are processed for at most two minutes until working turns false.
        while (working.size() < 2 && !patience.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(working, (std::vector<bool> {true, false})) << c.name;
        // A written file is reported once through saved, decodes to frames and shows no message. A
        // failure shows one message and leaves no file.
        if (c.written) {
            EXPECT_EQ(saved, QStringList {c.target}) << c.name;
            EXPECT_FALSE(framesByQt(readFileBytes(c.target)).empty()) << c.name;
            EXPECT_TRUE(host.messages.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(saved.isEmpty()) << c.name;
            EXPECT_EQ(host.messages.size(), 1) << c.name;
            EXPECT_FALSE(QFile::exists(c.target)) << c.name;
        }
    }
}
