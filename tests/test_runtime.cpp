/*
 * Each test checks one small runtime piece on its own: how files are tested for and written, how
 * an EditBox clips and cleans pasted or set text, where Qt's dialog settings go, how pictures
 * load, stretch and encode as BMP and PNG, and what a DrawingBoard keeps, shows and copies. The
 * dialog tests run CommonDialog against a FakeDialogHost, which is given the answer for the next
 * file dialog and keeps each request in fileRequests, so no real dialog opens.
 */
#include "commondialog.h"
#include "defaultfont.h"
#include "dialoghost.h"
#include "drawingboard.h"
#include "editbox.h"
#include "fakedialoghost.h"
#include "filefilters.h"
#include "files.h"
#include "picture.h"
#include "qtsettings.h"
#include "stillwriters.h"
#include "testpictures.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// The smallest rectangle holding every pixel that differs from the transparent start.
QRect inkBounds(const QImage &image)
{
    // A default QRect is null, and OR-ing a null rect with another gives the other, so the first
    // inked pixel starts the bounds; pixels at (5,5) and (29,19) give QRect(5, 5, 25, 15), and an
    // image with no ink gives an empty rect.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}
} // namespace

// Only a regular file, or a link to one, counts; an empty path, a folder, a FIFO, a character
// device and a missing name all give false.
TEST(Files, OnlyARegularFileExists)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.gif");
    QFile(file).open(QIODevice::WriteOnly);
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link.gif");
    ASSERT_TRUE(QFile::link(file, link));

    EXPECT_TRUE(sys::fileExists(file));
    EXPECT_TRUE(sys::fileExists(link));
    for (const QString &path :
        {QString(), dir.path(), fifo, QString("/dev/zero"), dir.filePath("missing.gif")})
        EXPECT_FALSE(sys::fileExists(path)) << qPrintable(path);
}

TEST(Files, WriteReplacesTheWholeFileOrReportsWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    ASSERT_TRUE(sys::writeFile(path, QByteArray(1000, 'a')));
    // The second write must leave exactly 5 bytes, not "short" followed by the rest of the 1000
    // 'a's.
    ASSERT_TRUE(sys::writeFile(path, "short"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "short");

    QString error;
    // The parent folders are missing, so the write fails and the optional error text is filled.
    EXPECT_FALSE(sys::writeFile(dir.filePath("no/such/folder/x.bmp"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A whole book pasted or set into a box is clipped before the box lays it out: the box keeps
// its limit, and its handler runs once.
TEST(Text, AHugeTextIsClippedBeforeTheBoxLaysItOut)
{
    // The phrase is 9 UTF-16 units, so 2^20 copies make 9,437,184 units, far beyond either limit.
    const QString book = QStringLiteral("一本很长的书abc").repeated(1 << 20);
    QApplication::clipboard()->setText(book);
    // A limit of 0 leaves the box at its own EditBox::MaxLength.
    for (const int limit : {0, 100}) {
        EditBox box;
        if (limit > 0)
            box.setMaxLength(limit);
        const int expected = limit > 0 ? limit : EditBox::MaxLength;
        int changes = 0;
        box.setContentChangedHandler([&] { ++changes; });
        box.paste();
        EXPECT_EQ(box.text(), book.left(expected));
        // A single change for the whole paste, however long the text was before clipping.
        EXPECT_EQ(changes, 1);
        // book.mid(1) is still far over the limit, so setText also clips to exactly the limit.
        box.setText(book.mid(1));
        EXPECT_EQ(box.text().size(), expected);
        EXPECT_EQ(changes, 2);
    }
}

// A line break pasted or set into a box becomes the blank the box shows, in one change.
TEST(Text, ALineBreakBecomesABlankInOneChange)
{
    EditBox box;
    int changes = 0;
    box.setContentChangedHandler([&] { ++changes; });
    QApplication::clipboard()->setText("甲\r\n乙\n");
    box.paste();
    // "\r\n" becomes one blank, not two, and the final "\n" another: "甲 乙 ".
    EXPECT_EQ(box.text(), "甲 乙 ");
    EXPECT_EQ(changes, 1);
    box.setText(QString("a\tb") + QChar(0x01) + "c");
    // The tab is kept while the control character 0x01 becomes a blank.
    EXPECT_EQ(box.text(), "a\tb c");
    EXPECT_EQ(changes, 2);
}

// Qt's file dialog writes its history into the user's QtProject.conf as it closes; the program
// keeps no settings, so that file is never written.
TEST(Files, QtsDialogSettingsStayOffTheDisk)
{
    // Called before the dialog exists; the dialog is destroyed at the inner closing brace, which
    // is when its history would be written.
    sys::keepQtSettingsOffDisk();
    {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    }
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    // /dev/null is a device, not a folder, so no file can ever be made below it.
    EXPECT_TRUE(settings.fileName().startsWith("/dev/null/")) << qPrintable(settings.fileName());
    EXPECT_FALSE(QFileInfo::exists(settings.fileName()));
    EXPECT_TRUE(settings.allKeys().isEmpty());
}

TEST(Text, TrimRemovesBlanksIncludingFullWidthSpace)
{
    EXPECT_EQ(QString("  a b\t").trimmed(), "a b");
    // Qt's trimmed() treats U+3000, the full-width space, as whitespace.
    EXPECT_EQ(QString("　甲　").trimmed(), "甲");
    EXPECT_TRUE(QString(" \t\r\n　").trimmed().isEmpty());
    EXPECT_EQ(QString::number(4), "4");
    EXPECT_EQ(QString::number(-12), "-12");
}

TEST(Pictures, LoadGifJpegAndBmpFromBytesAndFiles)
{
    QImage source(7, 5, QImage::Format_RGB32);
    source.fill(Qt::white);
    QTemporaryDir dir;
    for (const char *format : {"GIF", "JPG", "BMP"}) {
        const QByteArray bytes = encoded(source, format);
        // encoded gives empty bytes for a format Qt cannot write, so that format is skipped.
        if (bytes.isEmpty())
            continue; // Qt writes no GIF; giflib-made GIFs are covered by the built-in pictures.
        const Picture fromBytes = imaging::loadPicture(bytes);
        EXPECT_EQ(fromBytes.image().size(), QSize(7, 5)) << format;
        // The name's ending does not matter, only the content.
        const QString path
            = dir.filePath(QString("picture.%1").arg(format == QByteArray("BMP") ? "gif" : "dat"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(imaging::readPictureFile(path).picture.width(), 7) << format;
    }
}

TEST(Pictures, FailedLoadsGiveANullPictureThatDrawsNothing)
{
    EXPECT_TRUE(imaging::loadPicture({}).isNull());
    EXPECT_TRUE(imaging::loadPicture("GIF89a garbage").isNull());
    EXPECT_TRUE(imaging::readPictureFile("/no/such/file.gif").picture.isNull());
    // Stretching a null picture stays null rather than making a blank one.
    EXPECT_TRUE(imaging::loadPicture("x").stretched(QSize(5, 5)).isNull());
}

TEST(Pictures, StretchingIgnoresTheAspectRatio)
{
    QImage source(400, 200, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::blue);
    // 400 × 200 into 90 × 90 gives 90 × 90, not the 90 × 45 a kept ratio would give; a zero or
    // negative side gives a null picture.
    const Picture stretched = Picture(source).stretched(QSize(90, 90));
    EXPECT_EQ(stretched.image().size(), QSize(90, 90));
    EXPECT_TRUE(Picture(source).stretched(QSize(0, 90)).isNull());
    EXPECT_TRUE(Picture(source).stretched(QSize(-3, 90)).isNull());
}

TEST(DrawingBoardTest, KeepsAPictureOnAHiddenBoardAndCopiesItOntoAnother)
{
    DrawingBoard source;
    source.resize(30, 20);
    // The board is never shown, so setImage must keep the picture without any painting.
    ASSERT_TRUE(source.isHidden());
    QImage picture(30, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixel(5, 5, qRgb(255, 0, 0));
    picture.setPixel(29, 19, qRgb(255, 0, 0));
    source.setImage(picture);
    EXPECT_EQ(inkBounds(source.image()), QRect(5, 5, 25, 15));

    DrawingBoard target;
    target.resize(30, 20);
    QImage green(30, 20, QImage::Format_ARGB32_Premultiplied);
    green.fill(Qt::green);
    target.setImage(green);
    source.copyTo(target);
    // A plain copy: the transparent parts of the source replace what the target showed.
    EXPECT_EQ(target.image(), source.image());

    source.clear();
    EXPECT_TRUE(inkBounds(source.image()).isEmpty());
}

// Widths with each of the four row paddings a 24-bit BMP can need.
TEST(StillWriters, BmpRowsArePaddedAndAlphaIsDropped)
{
    for (const int width : {1, 2, 3, 4}) {
        QImage picture(width, 3, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(200, 100, 50));
        picture.setPixel(width - 1, 2, qRgba(0, 0, 0, 0));
        const QByteArray bmp = imaging::encodeBmp(picture);
        // Each row is 3 bytes a pixel, rounded up to a multiple of 4: widths 1, 2, 3 and 4 give
        // rows of 4, 8, 12 and 12 bytes, padding 1, 2, 3 and 0, after a 54-byte header.
        const int row = (3 * width + 3) / 4 * 4;
        ASSERT_EQ(bmp.size(), 54 + 3 * row) << width;
        EXPECT_TRUE(bmp.startsWith("BM"));
        // In the BMP header, offset 10 holds where the pixel data starts and offset 28 the bits
        // per pixel.
        EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 10), 54u) << width;
        EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24) << width;
        const QImage decoded = QImage::fromData(bmp, "BMP");
        EXPECT_EQ(decoded.pixel(0, 0), qRgb(200, 100, 50)) << width;
        // The fully transparent pixel comes back black: its premultiplied colour is 0,0,0 and the
        // alpha is dropped.
        EXPECT_EQ(decoded.pixel(width - 1, 2), qRgb(0, 0, 0)) << width;
    }
}

// The clipboard gives the card's picture as it is, the drag and the saved PNG an opaque one: the
// PNG's colour type (RGBA 6, RGB 2) follows the picture.
TEST(StillWriters, PngKeepsAlphaOnlyWhereThePictureHasIt)
{
    const struct
    {
        QImage::Format format;
        char colourType;
    } cases[] = {{QImage::Format_ARGB32_Premultiplied, 6}, {QImage::Format_RGB32, 2}};
    for (const auto &c : cases) {
        QImage picture(5, 4, c.format);
        picture.fill(QColor(1, 2, 3));
        const QByteArray png = imaging::encodePng(picture);
        ASSERT_GT(png.size(), 26);
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        // Byte 25 is the colour-type field of the IHDR chunk: 8 signature bytes, then length,
        // type, width and height of 4 bytes each, then one bit-depth byte.
        EXPECT_EQ(png.at(25), c.colourType);
        const QImage decoded = QImage::fromData(png, "PNG");
        EXPECT_EQ(decoded.size(), QSize(5, 4));
        EXPECT_EQ(decoded.pixel(4, 3), qRgb(1, 2, 3));
    }
}

TEST(DrawingBoardTest, ACopyTakesTheBoardsSettings)
{
    QWidget window;
    auto *board = new DrawingBoard(&window);
    board->setGeometry(8, 8, 392, 184);
    board->setBorder(1);
    board->setBackgroundPicture(encoded(QImage(16, 16, QImage::Format_RGB32), "JPG"));
    DrawingBoard *copy = board->copy();
    // The copy is made in the same parent as the board.
    EXPECT_EQ(copy->parentWidget(), &window);
    EXPECT_EQ(copy->geometry(), board->geometry());
    EXPECT_EQ(copy->border(), 1);
    // A border of 1 takes one pixel off each side: 392 − 2 = 390 and 184 − 2 = 182.
    EXPECT_EQ(copy->clientSize(), QSize(390, 182));
    EXPECT_EQ(copy->backgroundPicture(), board->backgroundPicture());
    EXPECT_EQ(copy->font(), board->font());
    copy->setBorder(0);
    EXPECT_EQ(copy->clientSize(), QSize(392, 184));
}

// What a board shows: its background wherever nothing was drawn, the drawing above it; a copy
// shows the same background.
TEST(DrawingBoardTest, ShowsItsBackgroundUnderWhatWasDrawn)
{
    // A 2 × 2 tile with black at (1,0) and (0,1) repeats over the 6 × 4 board as a checkerboard,
    // black where x + y is odd, as checker gives.
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(qRgb(255, 255, 255));
    tile.setPixel(1, 0, qRgb(0, 0, 0));
    tile.setPixel(0, 1, qRgb(0, 0, 0));
    QWidget window;
    auto *board = new DrawingBoard(&window);
    board->setGeometry(0, 0, 6, 4);
    board->setBackgroundPicture(encoded(tile, "PNG"));
    const auto checker = [](int x, int y) {
        return (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    };

    struct Case
    {
        const char *what;
        DrawingBoard *board;
        bool drawn;
    };
    // Copied before the dot is drawn, so the copy shows the background alone.
    DrawingBoard *untouched = board->copy();
    QImage dot(6, 4, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    dot.setPixel(2, 1, qRgb(10, 20, 30));
    board->setImage(dot);
    for (const Case &c :
        {Case {"nothing drawn, a copy", untouched, false}, Case {"a dot drawn", board, true}}) {
        // Converted to RGB32 so each pixel compares with a plain qRgb value.
        const QImage shown = c.board->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(6, 4)) << c.what;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                const QRgb expected
                    = c.drawn && x == 2 && y == 1 ? qRgb(10, 20, 30) : checker(x, y);
                EXPECT_EQ(shown.pixel(x, y), expected) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(Dialogs, QtFiltersFromEntryLists)
{
    // Entries come as label|patterns pairs: the label is kept as written, the pattern's semicolons
    // become spaces in parentheses, and entries are joined by ";;".
    EXPECT_EQ(widgets::qtNameFilters("图片文件(*.bmp)|*.bmp"), "图片文件(*.bmp) (*.bmp)");
    EXPECT_EQ(widgets::qtNameFilters("图片文件(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif"),
        "图片文件(*.bmp;*.jpg;*.gif) (*.bmp *.jpg *.gif)");
    EXPECT_EQ(widgets::qtNameFilters("A|*.a|B|*.b"), "A (*.a);;B (*.b)");
}

TEST(Dialogs, CommonDialogAddsTheDefaultExtensionToASavedName)
{
    FakeDialogHost host;
    QWidget window;
    CommonDialog dialog(&window);
    const FileDialogSettings save {.kind = FileDialogKind::Save, .defaultExtension = "bmp"};

    // A name without an extension gets ".bmp"; "/tmp/card.old.png" already ends in one, so it is
    // kept.
    host.answerNextFileDialog("/tmp/card");
    ASSERT_TRUE(dialog.show(save));
    EXPECT_EQ(dialog.fileName(), "/tmp/card.bmp");
    host.answerNextFileDialog("/tmp/card.old.png");
    ASSERT_TRUE(dialog.show(save));
    EXPECT_EQ(dialog.fileName(), "/tmp/card.old.png");

    // A cancelled dialog makes show return false and leaves the last file name as it was.
    host.answerNextFileDialog(std::nullopt);
    EXPECT_FALSE(dialog.show(save));
    EXPECT_EQ(dialog.fileName(), "/tmp/card.old.png");
    // The cancelled showing is recorded too: three requests for three showings.
    ASSERT_EQ(host.fileRequests.size(), 3u);
    EXPECT_EQ(host.fileRequests.back().defaultExtension, "bmp");
    EXPECT_EQ(host.fileRequests.back().parent, &window);

    // Nothing of a showing carries over to the next: an opened file is taken as it is named.
    host.answerNextFileDialog("/tmp/face");
    // Only the kind is set, so the request carries an empty default extension and filter index 0.
    ASSERT_TRUE(dialog.show({.kind = FileDialogKind::Open}));
    EXPECT_EQ(dialog.fileName(), "/tmp/face");
    EXPECT_EQ(host.fileRequests.back().defaultExtension, "");
    EXPECT_EQ(host.fileRequests.back().filterIndex, 0);
}

TEST(Dialogs, EntriesNameTheirExtensions)
{
    // Four entries; the last one's pattern "*" names no extension.
    const QString filter
        = "B(*.bmp)|*.bmp|J(*.jpg;*.jpeg)|*.jpg;*.jpeg|所有图片|*.png;*.gif|所有文件(*)|*";
    const QList<QStringList> patterns = widgets::filterPatterns(filter);
    ASSERT_EQ(patterns.size(), 4);
    EXPECT_EQ(patterns.at(1), (QStringList {"*.jpg", "*.jpeg"}));
    // Each entry's first pattern gives the extension, so "所有图片" gives "png"; an index out of
    // range, or a pattern with a wildcard in its ending such as "*.t?t", gives "".
    const QString expected[] = {"bmp", "jpg", "png", ""};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(widgets::entryExtension(filter, i), expected[i]) << i;
    EXPECT_EQ(widgets::entryExtension(filter, 4), "");
    EXPECT_EQ(widgets::entryExtension(filter, -1), "");
    EXPECT_EQ(widgets::entryExtension("A|*.t?t", 0), "");
}

TEST(Dialogs, ASaveTakesTheChosenEntrysExtension)
{
    FakeDialogHost host;
    QWidget window;
    CommonDialog dialog(&window);
    FileDialogSettings settings {.filter = "B(*.bmp)|*.bmp|P(*.png)|*.png|所有文件(*)|*",
        .filterIndex = 1,
        .defaultExtension = "bmp",
        .directory = "/tmp/pictures"};

    struct Case
    {
        FileDialogKind kind;
        const char *answer;
        int entry;
        const char *expected;
    };
    // entry is the filter index the fake answers with: entry 1 gives ".png", entry 2 ("*") names
    // no extension so the default "bmp" is used, and a name already ending in ".gif" is kept.
    const Case cases[] = {
        {FileDialogKind::Save, "/tmp/card", 1, "/tmp/card.png"},
        {FileDialogKind::Save, "/tmp/card", 2, "/tmp/card.bmp"},
        {FileDialogKind::Save, "/tmp/card.gif", 1, "/tmp/card.gif"},
        // An opened file is the one chosen, whatever the entry or the default extension.
        {FileDialogKind::Open, "/tmp/face", 1, "/tmp/face"},
    };
    for (const Case &c : cases) {
        settings.kind = c.kind;
        host.answerNextFileDialog(QString(c.answer), c.entry);
        ASSERT_TRUE(dialog.show(settings));
        EXPECT_EQ(dialog.fileName(), c.expected);
        // filterIndex reports the entry the answer came with, not the one the caller passed.
        EXPECT_EQ(dialog.filterIndex(), c.entry);
    }
    for (const FileDialogRequest &request : host.fileRequests) {
        // Each showing starts with the entry and folder its caller gives.
        EXPECT_EQ(request.filterIndex, 1);
        EXPECT_EQ(request.directory, "/tmp/pictures");
    }
}
