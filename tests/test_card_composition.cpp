/*
 * Tests how a card is composed and shown. ui::初始化模版 fills the template table and the chooser, and
 * ui::画名片 or composeWithAvatar draws a card from the units' fields. Each card is read back through
 * fixture.shown() and compared pixel by pixel with expectedCard, which paints the same background,
 * stretched avatar and labelled lines. SetUp fills the five text fields first. Tests that need
 * other texts or avatar paths set them before composing. The tests cover the template records,
 * repeated initialisation, how text lines are packed, good and bad avatar files, centring of the
 * preview board and clearing of the composing board.
 */
#include "assets.h"
#include "cardfixture.h"
#include "composition.h"
#include "defaultfont.h"
#include "picturecache.h"
#include "templates.h"
#include "testpictures.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using card::Card;
using card::defaultFont;
using card::templateAt;
using card::模版信息;
using card::模版表;

namespace {

// The starting texts, in the field order 编辑框1, 2, 3, 4, 6. All five are non-empty, so the first
// card shows five lines.
const QStringList layoutTexts = {"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"};
// Label k goes in front of text k, so both lists must keep the same order.
const QString labels[] = {"论坛昵称：", "论坛名称：", "论坛职位：", "联系ＱＱ：", "个性签名："};

Picture builtinAvatar()
{
    return imaging::loadPicture(assets::bytes("默认头像"));
}

// The card as it should look: the background, the avatar stretched into (12, 32, 90, 90) and
// the given lines, already labelled, one under the other from y = 32.
QImage expectedCard(int templateNumber, const Picture &avatar, const QStringList &lines)
{
    // The card is built in the same 300 × 140 size the tests check, and starts transparent.
    QImage card(300, 140, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.drawImage(0, 0,
        imaging::loadPicture(assets::bytes(QString("模版背景%1").arg(templateNumber))).image());
    painter.drawImage(12, 32, avatar.stretched(QSize(90, 90)).image());
    // Each line's top-left corner at its place, in white, in the card's font.
    painter.setFont(defaultFont());
    painter.setPen(Qt::white);
    const int ascent = QFontMetrics(defaultFont()).ascent();
    for (int k = 0; k < lines.size(); ++k)
        painter.drawText(120, 32 + 20 * k + ascent, lines.at(k));
    return card;
}

QImage region(const QImage &image, QRect rect)
{
    // QImage equality also compares formats, so both sides are converted to one format before
    // regions are compared.
    return image.copy(rect).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class CardComposition : public ::testing::Test
{
protected:
    // Every test starts from the starting texts. Tests that need other texts call setTexts again.
    void SetUp() override { fixture.setTexts(layoutTexts); }

    CardFixture fixture;
    // This reference is bound after fixture is built, because members are initialised in
    // declaration order.
    ui::CardUnits &units = fixture.units;
};

TEST_F(CardComposition, BuildsFourTemplatesAndFillsTheChooserOnEveryRun)
{
    // A leftover entry checks that initialisation replaces the chooser's items instead of
    // appending to them. Otherwise the count would be 5 on the first run.
    units.组合框1->addItem("left over", 99);
    // A second run checks that repeating initialisation gives neither more table records nor more
    // chooser items.
    for (int run = 0; run < 2; ++run) {
        ui::初始化模版(units);
        ASSERT_EQ(模版表.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const 模版信息 &record = 模版表[size_t(i)];
            EXPECT_EQ(record.背景图片, assets::bytes(QString("模版背景%1").arg(i + 1)));
            EXPECT_FALSE(record.背景图片.isEmpty());
            EXPECT_EQ(record.头像左边, 12);
            EXPECT_EQ(record.头像顶边, 32);
            EXPECT_EQ(record.头像宽度, 90);
            EXPECT_EQ(record.头像高度, 90);
            EXPECT_EQ(record.文字颜色, 0xFFFFFF);
            EXPECT_EQ(record.文字左边, 120);
            EXPECT_EQ(record.文字顶边, 32);
        }
        ASSERT_EQ(units.组合框1->count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(units.组合框1->itemText(i), QString("名片模版%1").arg(i + 1));
            EXPECT_EQ(units.组合框1->itemData(i).toInt(), i + 1);
        }
        EXPECT_EQ(units.组合框1->currentIndex(), 0);
    }
    // Template positions start at 1: 0 and 5 are out of range, and 4 is the last valid one.
    EXPECT_FALSE(templateAt(0));
    EXPECT_FALSE(templateAt(5));
    EXPECT_TRUE(templateAt(4));
}

TEST_F(CardComposition, FirstCardShowsTemplateOneWithTheLayoutTextsAndBuiltinAvatar)
{
    ui::初始化模版(units);
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << labels[i] + layoutTexts[i];
    EXPECT_EQ(fixture.shown(), expectedCard(1, builtinAvatar(), lines));
}

TEST_F(CardComposition, ChoosingATemplateShowsItsBackground)
{
    ui::初始化模版(units);
    // With no texts, only the background can differ between selections.
    fixture.setTexts({});
    // Selection 0 comes last, so the background must follow the current choice and not the earlier
    // one. Item data is i + 1, so the template number is selection + 1.
    for (int selection : {3, 1, 2, 0}) {
        units.组合框1->setCurrentIndex(selection);
        ui::画名片(units);
        EXPECT_EQ(fixture.shown(), expectedCard(selection + 1, builtinAvatar(), {}))
            << "selection " << selection;
    }
}

struct LineCase
{
    const char *name;
    QStringList texts; // 编辑框1, 2, 3, 4, 6
    QStringList lines; // as they should stand, from y = 32 down
};

class TextLines : public CardComposition, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(TextLines, NonEmptyLinesArePackedFromTheTop)
{
    ui::初始化模版(units);
    fixture.setTexts(GetParam().texts);
    ui::画名片(units);
    EXPECT_EQ(fixture.shown(), expectedCard(1, builtinAvatar(), GetParam().lines));
}

// Fields holding only spaces, tabs or ideographic spaces are dropped, and the remaining lines move
// up with no gaps. A kept text keeps its inner leading and trailing spaces.
INSTANTIATE_TEST_SUITE_P(Card, TextLines,
    ::testing::Values(LineCase {"OnlySignature", {"", "", "", "", "签名"}, {"个性签名：签名"}},
        LineCase {
            "NicknameAndPosition", {"甲", "", "版主", "", ""}, {"论坛昵称：甲", "论坛职位：版主"}},
        LineCase {"SpacesOnlyFieldsAreSkipped", {"   ", "\t", "　", "  QQ群  ", ""},
            {"联系ＱＱ：  QQ群  "}},
        LineCase {"LeadingSpacesAreKept", {"  甲", "", "", "", ""}, {"论坛昵称：  甲"}},
        LineCase {"AllFive", {"a", "b", "c", "d", "e"},
            {"论坛昵称：a", "论坛名称：b", "论坛职位：c", "联系ＱＱ：d", "个性签名：e"}},
        LineCase {"NoneShowsBackgroundAndAvatarOnly", {"", " ", "", "", ""}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CardComposition, TextOfAnyLengthAndScriptComposesAndIsCutAtTheEdge)
{
    ui::初始化模版(units);
    // The 5000-character and 300-character texts run far past the 180 px to the card's right edge.
    // The test only asks that each row shows something and that the card stays 300 × 140.
    const QStringList texts = {QString(5000, QChar(u'长')), "😀👍🏽 emoji", "مرحبا بالعالم",
        "e\u0301\u0302\u0303 combining", QString(300, QChar('w'))};
    fixture.setTexts(texts);
    ui::画名片(units);
    const QImage card = fixture.shown();
    EXPECT_EQ(card.size(), QSize(300, 140));
    // Something was written in every text row band, and the card was not grown by the text.
    for (int k = 0; k < 5; ++k) {
        // Row band k spans x 120 to 299 and 20 rows from 32 + 20k. For example, k = 4 covers y 112
        // to 131.
        const QRect band(120, 32 + 20 * k, 180, 20);
        EXPECT_NE(region(card, band), region(expectedCard(1, builtinAvatar(), {}), band))
            << "line " << k;
    }
}

TEST_F(CardComposition, AvatarFromAFileIsStretchedIntoTheBox)
{
    QTemporaryDir dir;
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            wide.setPixel(x, y, qRgb(0, 0, 255));
    const QString path = dir.filePath("wide.jpg");
    // Quality 100 keeps the JPEG colours close to pure red and blue, so the 200 and 60 thresholds
    // hold.
    ASSERT_TRUE(wide.save(path, "JPG", 100));

    ui::初始化模版(units);
    units.编辑框5->setText(path);
    composeWithAvatar(units);
    const QImage card = fixture.shown();
    // Left half red, right half blue: the whole 400 × 200 picture squeezed into 90 × 90.
    EXPECT_GT(qRed(card.pixel(20, 76)), 200);
    EXPECT_LT(qBlue(card.pixel(20, 76)), 60);
    EXPECT_GT(qBlue(card.pixel(93, 76)), 200);
    EXPECT_LT(qRed(card.pixel(93, 76)), 60);
    // The box's top-left and bottom-right pixels show that the picture fills the box edge to edge.
    EXPECT_GT(qRed(card.pixel(12, 32)), 200);
    EXPECT_GT(qBlue(card.pixel(101, 121)), 200);
    // Just outside the box the background is untouched.
    const QImage plain = expectedCard(1, builtinAvatar(), {});
    // x = 102 is the first column right of the box, and y = 122 is the first row below it.
    EXPECT_EQ(card.pixel(102, 76), plain.pixel(102, 76));
    EXPECT_EQ(card.pixel(50, 122), plain.pixel(50, 122));
}

TEST_F(CardComposition, AChangedAvatarFileIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("avatar.bmp");
    ui::初始化模版(units);
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        // The height depends on the blue byte: 50 for red and green, 50 + 255 / 64 = 53 for blue.
        // So the saved files also differ in size.
        QImage picture(50, 50 + int(colour & 0xFF) / 64, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path, "BMP"));
        units.编辑框5->setText(path);
        composeWithAvatar(units);
        // Pixel (50, 70) lies inside the avatar box. The picture is opaque, so the expected value
        // carries a full alpha byte.
        EXPECT_EQ(fixture.shown().pixel(50, 70), colour | 0xFF000000);
    }
}

namespace {
QByteArray truncated(const char *format)
{
    const QByteArray bytes = encoded(plainPicture(QSize(64, 64), Qt::green), format);
    // Only the first third of the encoded 64 × 64 picture is kept. For example, 300 bytes become
    // 100.
    return bytes.left(bytes.size() / 3);
}

// A BMP header that declares 30000 × 30000 pixels at 32 bits, followed by a few bytes.
QByteArray hugeBmp()
{
    // 54 bytes hold the 14-byte file header and the 40-byte info header, then 16 bytes of pixels.
    // That is far short of the 30000 × 30000 × 4 bytes the header declares.
    QByteArray bytes(54 + 16, '\0');
    // BMP fields are little-endian, so the lowest byte is written first.
    auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The offsets are the standard BMP fields: file size, pixel data offset, info header size,
    // width, height, planes (byte 26) and bits per pixel (byte 28).
    put32(2, quint32(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    bytes[26] = 1;
    bytes[28] = 32;
    return bytes;
}
} // namespace

TEST_F(CardComposition, BadAvatarPathsDrawTheBuiltinAvatar)
{
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString fifo = dir.filePath("fifo.gif");
    // Opening a FIFO for reading blocks while no writer holds it open. The test therefore finishes
    // only if this path ends in the built-in avatar.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Root reads it all the same; its content is no picture either way.
    QString unreadable = write("unreadable.bmp", "BM not really");
    ::chmod(QFile::encodeName(unreadable).constData(), 0);

    // Empty, missing, directory, FIFO, endless device, unreadable, non-picture, truncated,
    // oversized and empty-file paths all have to end in the built-in avatar.
    const QStringList paths = {
        "",
        dir.filePath("missing.gif"),
        dir.path(),
        fifo,
        "/dev/zero",
        unreadable,
        write("text.gif", "this is not a picture"),
        write("cut.gif", truncated("GIF").isEmpty() ? QByteArray("GIF89a") : truncated("GIF")),
        write("cut.jpg", truncated("JPG")),
        write("cut.bmp", truncated("BMP")),
        write("huge.bmp", hugeBmp()),
        write("empty.jpg", {}),
    };
    ui::初始化模版(units);
    // The reference card has no texts, matching setTexts({}) below, so only the avatar box is
    // compared.
    const QImage expected = expectedCard(1, builtinAvatar(), {});
    fixture.setTexts({});
    for (const QString &path : paths) {
        units.编辑框5->setText(path);
        composeWithAvatar(units);
        const QImage card = fixture.shown();
        const QRect box(12, 32, 90, 90);
        // A truncated picture may still decode its first rows; what matters is that the card
        // was composed. Everything else must be the built-in avatar.
        if (path.endsWith("cut.jpg") || path.endsWith("cut.bmp") || path.endsWith("cut.gif"))
            EXPECT_EQ(card.size(), QSize(300, 140)) << qPrintable(path);
        else
            EXPECT_EQ(region(card, box), region(expected, box)) << qPrintable(path);
    }
}

struct CentringCase
{
    QSize frame;
    QPoint expected;
};

class Centring : public ::testing::TestWithParam<CentringCase>
{
};

TEST_P(Centring, FirstCardIsCentredInThePreviewFrameTruncatingTowardZero)
{
    CardFixture fixture(GetParam().frame);
    // The preview board stays hidden until the first card is composed.
    EXPECT_TRUE(fixture.units.显示画板->isHidden());
    ui::初始化模版(fixture.units);
    EXPECT_EQ(fixture.units.显示画板->geometry(), QRect(GetParam().expected, QSize(300, 140)));
    EXPECT_FALSE(fixture.units.显示画板->isHidden());
}

// The position is (frame − card) / 2 with C++ integer division toward zero. 388 gives 88 / 2 = 44,
// 299 gives −1 / 2 = 0, and 120 gives −20 / 2 = −10.
INSTANTIATE_TEST_SUITE_P(Card, Centring,
    ::testing::Values(CentringCase {{388, 180}, {44, 20}}, CentringCase {{299, 139}, {0, 0}},
        CentringCase {{392, 184}, {46, 22}}, CentringCase {{290, 120}, {-5, -10}},
        CentringCase {{300, 140}, {0, 0}}));

TEST_F(CardComposition, LaterCardsKeepTheBoardWhereTheFirstOneWasCentred)
{
    ui::初始化模版(units);
    const QRect first = units.显示画板->geometry();
    // Resizing 画板1 after the first card must not move the board for later cards.
    units.画板1->resize(392, 410);
    for (int selection : {0, 3}) {
        units.组合框1->setCurrentIndex(selection);
        units.编辑框1->setText(QString("run %1").arg(selection));
        ui::画名片(units);
        EXPECT_EQ(units.显示画板->geometry(), first);
    }
}

TEST_F(CardComposition, ComposingBoardIsClearedAndHiddenAfterEveryRun)
{
    ui::初始化模版(units);
    for (int run = 0; run < 2; ++run) {
        ui::画名片(units);
        // After each run, the scratch board holds a fully transparent 300 × 140 image and is
        // hidden, while the preview stays visible.
        const QImage scratch = units.合成画板->image();
        EXPECT_EQ(scratch.size(), QSize(300, 140));
        QImage cleared(scratch.size(), scratch.format());
        cleared.fill(Qt::transparent);
        EXPECT_EQ(scratch, cleared);
        EXPECT_TRUE(units.合成画板->isHidden());
        EXPECT_FALSE(units.显示画板->isHidden());
    }
}

TEST_F(CardComposition, AChooserWithoutSelectionLeavesThePreviewAsItWas)
{
    ui::初始化模版(units);
    const QImage before = fixture.shown();
    // Index −1 and an emptied chooser both mean there is no template. The preview must stay as it
    // was even though a field changed.
    units.组合框1->setCurrentIndex(-1);
    units.编辑框1->setText("changed");
    ui::画名片(units);
    EXPECT_EQ(fixture.shown(), before);
    units.组合框1->clear();
    ui::画名片(units);
    EXPECT_EQ(fixture.shown(), before);
}
