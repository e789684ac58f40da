/*
 * Drives 保存名片 through a CardFixture whose file dialogs and messages are played by FakeDialogHost,
 * and checks what reaches the disk. It covers BMP and JPEG bytes against the preview, the save
 * request's filter, entry index and suggested name, and the one message shown when a write fails
 * or would hit the avatar. It also covers the format and folder remembered through a settings file
 * under a temporary config home. Each test queues the dialog's answer with answerNextFileDialog
 * before calling 保存名片, and the fake host hands that answer to the next request it receives.
 * samplingFactors walks the JPEG's marker segments to read the chroma subsampling from its frame
 * header.
 */
#include "cardfixture.h"
#include "cardformats.h"
#include "composition.h"
#include "export.h"
#include "fakedialoghost.h"
#include "psnr.h"
#include "savecalls.h"
#include "savename.h"
#include "stillwriters.h"
#include "templates.h"
#include "temporaryconfighome.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using ui::CardUnits;
using ui::SaveProgress;
using ui::保存名片;
using ui::初始化模版;
using ui::画名片;

namespace {

// The sampling factors of each component in the JPEG's start-of-frame segment, as 0xHV bytes.
QByteArray samplingFactors(const QByteArray &jpeg)
{
    // Starts past the two-byte start-of-image marker. Each segment is 0xFF, a marker byte and a
    // big-endian length that counts itself but not the marker, so the next segment begins 2 +
    // length bytes further on.
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        // Anything but a marker here means the walk reached entropy-coded data or a malformed
        // stream, and no factors are returned.
        if (uchar(jpeg[at]) != 0xFF)
            return {};
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        // 0xC0 to 0xC2 are the baseline, extended and progressive start-of-frame markers. After
        // length (2), precision (1), height (2) and width (2), the component count sits nine bytes
        // past the 0xFF.
        if (marker >= 0xC0 && marker <= 0xC2) {
            QByteArray factors;
            const int components = uchar(jpeg[at + 9]);
            // Each component entry is id, sampling byte and quantisation table. With three
            // components the sampling bytes lie at offsets 11, 14 and 17, so a 4:4:4 JPEG yields
            // 0x11 three times.
            for (int i = 0; i < components; ++i)
                factors += jpeg[at + 10 + 3 * i + 1];
            return factors;
        }
        at += 2 + length;
    }
    return {};
}
} // namespace

// Fields are built in declaration order, so the temporary config home exists before the host and
// the fixture are made. A fresh one per test keeps a remembered format or folder from passing
// between tests.
class CardExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texts are set before 初始化模版 so the first card carries them. The first text, 苇舟, is
        // the one the suggested names below (苇舟的名片.bmp) are built from.
        fixture.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
        初始化模版(units);
    }

    // Queues the path as the dialog's answer, saves, then forces the BMP decoder, so a file
    // written in another format comes back as a null image instead of being read by its content.
    QImage savedAs(const QString &name)
    {
        host.answerNextFileDialog(dir.filePath(name));
        保存名片(units);
        return QImage(dir.filePath(name), "BMP");
    }

    TemporaryConfigHome configHome;
    FakeDialogHost host;
    QTemporaryDir dir;
    CardFixture fixture;
    CardUnits &units = fixture.units;
};

TEST_F(CardExport, SavesThePreviewPixelForPixelAsBmp)
{
    // Each of the four combo-box indices selects a template. It is drawn with 画名片 before saving,
    // because the save takes the board as last shown.
    for (int selection : {0, 1, 2, 3}) {
        units.组合框1->setCurrentIndex(selection);
        画名片(units);
        const QString name = QString("card%1.bmp").arg(selection);
        const QImage saved = savedAs(name);
        // The BM signature checks the bytes themselves, not only that Qt can decode them.
        EXPECT_TRUE(readFileBytes(dir.filePath(name)).startsWith("BM"));
        ASSERT_EQ(saved.size(), QSize(300, 140));
        // Both sides go to RGB32, so a difference in format or alpha cannot fail an otherwise
        // pixel-identical card.
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            fixture.shown().convertToFormat(QImage::Format_RGB32));
    }
}

// The card's strokes are one pixel wide and coloured; subsampled chroma smears them.
TEST_F(CardExport, JpegKeepsTheTextOfEveryTemplate)
{
    for (int selection : {0, 1, 2, 3}) {
        units.组合框1->setCurrentIndex(selection);
        画名片(units);
        const QString path = dir.filePath(QString("card%1.jpg").arg(selection));
        host.answerNextFileDialog(path);
        ASSERT_EQ(保存名片(units), path);
        const QByteArray bytes = readFileBytes(path);
        // 0x11 for each of the three components means one sample per pixel for luma and both
        // chroma channels. Factors such as 0x22 would halve the chroma resolution.
        EXPECT_EQ(samplingFactors(bytes), QByteArray("\x11\x11\x11", 3)) << "full chroma";
        const QImage saved = QImage::fromData(bytes, "JPEG");
        ASSERT_EQ(saved.size(), QSize(300, 140));
        const double ratio = psnr(saved, fixture.shown());
        // The floor is 38 dB against the shown preview for every template.
        EXPECT_GE(ratio, 38.0) << "template " << selection + 1;
        // The figures, for the record: --gtest_output=xml lists them.
        RecordProperty(QString("template%1").arg(selection + 1).toStdString(),
            QString("%1 dB, %2 bytes").arg(ratio, 0, 'f', 1).arg(bytes.size()).toStdString());
    }
}

TEST_F(CardExport, AsksWithTheBmpFilterEveryTime)
{
    // A dialog shown before with settings of its own, which carry over to nothing.
    host.answerNextFileDialog(std::nullopt);
    // The shared dialog is first shown as an Open dialog with a three-type filter and a gif
    // default, and it is cancelled. The save that follows must still ask with its own kind, filter
    // and extension.
    units.通用对话框1->show({.kind = FileDialogKind::Open,
        .filter = "图片文件(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif",
        .defaultExtension = "gif"});
    // Cleared so the single request counted below is the save's own.
    host.fileRequests.clear();
    savedAs("a.bmp");
    ASSERT_EQ(host.fileRequests.size(), 1u);
    const FileDialogRequest &request = host.fileRequests.front();
    EXPECT_EQ(request.kind, FileDialogKind::Save);
    // The BMP entry comes first and is the one shown.
    EXPECT_TRUE(request.filter.startsWith("图片文件(*.bmp)|*.bmp|"));
    EXPECT_EQ(request.filterIndex, 0);
    EXPECT_EQ(request.defaultExtension, "bmp");
}

TEST_F(CardExport, SavesTheCardAsLastComposedWithoutComposingAgain)
{
    // A mark on the board that no composition would draw: the file has it, so the card was
    // taken from the board as shown, not composed again.
    QImage shown = fixture.shown();
    shown.setPixel(0, 0, qRgb(1, 2, 3));
    // The marked image goes straight onto 显示画板 without 画名片, so nothing recomposes the card before
    // the save.
    units.显示画板->setImage(shown);
    EXPECT_EQ(savedAs("card.bmp").convertToFormat(QImage::Format_RGB32),
        shown.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CardExport, CancelWritesNothing)
{
    // std::nullopt plays the user cancelling the dialog.
    host.answerNextFileDialog(std::nullopt);
    保存名片(units);
    // Cancelling leaves the folder empty, with no temporary file, and shows no message.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(CardExport, ANameWithoutExtensionGetsBmp)
{
    host.answerNextFileDialog(dir.filePath("mycard"));
    保存名片(units);
    // With the default entry chosen, a bare name gets .bmp appended, and no extensionless file is
    // created beside it.
    EXPECT_TRUE(QFile::exists(dir.filePath("mycard.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("mycard")));
}

TEST_F(CardExport, SavingOverAFileReplacesItWholly)
{
    const QString path = dir.filePath("old.bmp");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // One MiB of 'x' is far larger than a 300 × 140 BMP. Any tail left by writing over the old
    // file in place would show up in the byte comparison.
    old.write(QByteArray(1 << 20, 'x'));
    old.close();
    savedAs("old.bmp");
    // The file must hold exactly the encodeBmp bytes of the board.
    EXPECT_EQ(readFileBytes(path), imaging::encodeBmp(units.显示画板->image()));
}

TEST_F(CardExport, AFailedWriteIsReportedAndLeavesNoFile)
{
    // A plain file stands where a folder is expected, so the first target cannot be created. The
    // second target's parent folder does not exist.
    const QString blocker = dir.filePath("not-a-folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    for (const QString &target : {blocker + "/card.bmp", dir.filePath("gone/card.bmp")}) {
        host.messages.clear();
        host.answerNextFileDialog(target);
        保存名片(units);
        // Exactly one message per failed save, naming the target in native separators.
        ASSERT_EQ(host.messages.size(), 1) << qPrintable(target);
        EXPECT_TRUE(host.messages.front().contains(QDir::toNativeSeparators(target)));
    }
    // The blocking file keeps its bytes, and nothing else remains in the folder, not even a
    // temporary file.
    EXPECT_EQ(readFileBytes(blocker), "keep me");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList {"not-a-folder"});
}

TEST_F(CardExport, AFailedSaveNamesItsRealReason)
{
    const struct
    {
        QString target;
        const char *reason;
    } cases[] = {
        {dir.filePath("gone/card.bmp"), "文件夹不存在"},
        // /proc exists; the kernel's view makes no file there, which it tells as "no such file".
        {QString("/proc/namecard.bmp"), "那是系统的虚拟文件夹（如 /proc），不能在里面保存文件"},
    };
    for (const auto &c : cases) {
        host.messages.clear();
        host.answerNextFileDialog(c.target);
        保存名片(units);
        ASSERT_EQ(host.messages.size(), 1) << qPrintable(c.target);
        // The whole message is compared, so each cause must get its own reason text, not one
        // shared wording.
        EXPECT_EQ(host.messages.front(),
            QString("名片没有保存到“%1”：%2").arg(c.target, QString::fromUtf8(c.reason)));
    }
    // Nothing may appear under /proc either.
    EXPECT_FALSE(QFile::exists("/proc/namecard.bmp"));
}

TEST_F(CardExport, SuggestsACardNamedAfterTheNicknameNeverTheAvatarFile)
{
    const QString avatar = dir.filePath("photo.jpg");
    ASSERT_TRUE(QImage(20, 20, QImage::Format_RGB32).save(avatar, "JPG"));
    units.编辑框5->setText(avatar);
    // The avatar chooser shows the shared dialog on the avatar's path.
    host.answerNextFileDialog(std::nullopt);
    // Showing the shared dialog with the avatar's path as its file name sets up the state the save
    // suggestion must not inherit.
    units.通用对话框1->show({.kind = FileDialogKind::Open, .fileName = avatar});
    host.fileRequests.clear();
    // The first suggestion is expected in the pictures folder, or in home when that location is
    // empty or not a folder.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QFileInfo(pictures).isDir())
        pictures = QDir::homePath();

    host.answerNextFileDialog(std::nullopt);
    保存名片(units);
    ASSERT_EQ(host.fileRequests.size(), 1u);
    // The nickname gives the name and the pictures folder gives the place, with no trace of
    // photo.jpg.
    EXPECT_EQ(host.fileRequests.back().fileName, QDir(pictures).filePath("苇舟的名片.bmp"));

    // After a save, the next card is suggested beside the last one.
    QTemporaryDir elsewhere;
    host.answerNextFileDialog(elsewhere.filePath("first.bmp"));
    保存名片(units);
    // A nickname of only spaces drops the nickname part, giving 名片.bmp in the folder of the last
    // save.
    units.编辑框1->setText("  ");
    host.answerNextFileDialog(std::nullopt);
    保存名片(units);
    EXPECT_EQ(host.fileRequests.back().fileName, QDir(elsewhere.path()).filePath("名片.bmp"));
}

// The save dialog opens on the format and in the folder of the last card saved, in this run and
// (through the settings file) the next; the entries stay in their order, BMP first.
TEST_F(CardExport, TheNextSaveDialogShowsTheLastFormatAndFolder)
{
    // The filter split on '|' alternates names and patterns. Every later request must carry the
    // same list in the same order.
    const QStringList entries = card::formats::saveFilter().split('|');
    const struct
    {
        const char *name;
        int chosenEntry;
        int shownNext;
        const char *suggested;
    } saves[] = {
        {"card.png", 0, 1, "苇舟的名片.png"},
        {"typed", 2, 2, "苇舟的名片.jpg"},
        {"card.gif", 1, 3, "苇舟的名片.gif"},
        {"card.bmp", 3, 0, "苇舟的名片.bmp"},
    };
    // Entries are 0 BMP, 1 PNG, 2 JPEG, 3 GIF. A typed extension overrides the chosen entry, so
    // card.png saved with entry 0 is remembered as entry 1, while "typed" takes jpg from entry 2.
    for (const auto &save : saves) {
        SCOPED_TRACE(save.name);
        QTemporaryDir folder;
        host.answerNextFileDialog(folder.filePath(save.name), save.chosenEntry);
        ASSERT_FALSE(保存名片(units).isEmpty());
        // The next run: a window of its own reads the settings file.
        CardFixture next;
        next.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "签名"});
        初始化模版(next.units);
        host.fileRequests.clear();
        host.answerNextFileDialog(std::nullopt);
        保存名片(next.units);
        ASSERT_EQ(host.fileRequests.size(), 1u);
        const FileDialogRequest &request = host.fileRequests.front();
        // The remembered format shows up as the selected filter entry, and the remembered folder
        // as the suggestion's folder.
        EXPECT_EQ(request.filterIndex, save.shownNext);
        EXPECT_EQ(request.filter.split('|'), entries);
        EXPECT_EQ(
            request.fileName, QDir(folder.path()).filePath(QString::fromUtf8(save.suggested)));
    }
}

// A settings file that says what the dialog does not offer, or names no folder, is passed over.
TEST_F(CardExport, ARememberedChoiceThatIsNoneIsPassedOver)
{
    // The settings file sits in the temporary config home. Each content below overwrites it before
    // a save.
    const QString settings = configHome.path() + "/namecard/namecard.conf";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QFileInfo(pictures).isDir())
        pictures = QDir::homePath();
    // The cases are an unknown format, a path-like format, empty values with a missing or relative
    // folder, and binary bytes with embedded NULs (hence the explicit length 16). Each must leave
    // entry 0 and the pictures folder.
    for (const QByteArray &contents : {QByteArray("[save]\nformat=exe\nfolder=/no/such/folder\n"),
             QByteArray("[save]\nformat=../png\nfolder=relative/folder\n"),
             QByteArray("[save]\nformat=\"\"\nfolder=\n"),
             QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16)}) {
        SCOPED_TRACE(contents.toStdString());
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        host.fileRequests.clear();
        host.answerNextFileDialog(std::nullopt);
        保存名片(units);
        ASSERT_EQ(host.fileRequests.size(), 1u);
        EXPECT_EQ(host.fileRequests.front().filterIndex, 0);
        EXPECT_EQ(host.fileRequests.front().fileName, QDir(pictures).filePath("苇舟的名片.bmp"));
    }
}

TEST(CardSaveName, IsSafeAndBoundedWhateverTheNickname)
{
    const struct
    {
        QString nickname;
        QString name;
    } table[] = {
        {"苇舟", "苇舟的名片.bmp"},
        {"  苇舟 ", "苇舟的名片.bmp"},
        {"", "名片.bmp"},
        {"\u3000", "名片.bmp"},
        {"a/b\\c", "abc的名片.bmp"},
        {"..", "名片.bmp"},
        {QString("x\ny") + QChar(0) + "z", "xyz的名片.bmp"},
    };
    // Surrounding spaces, including U+3000, are trimmed; slashes, backslashes, a newline and NUL
    // are dropped; and a name of only dots gives the plain 名片.bmp.
    for (const auto &row : table)
        EXPECT_EQ(card::suggestedCardFileName(row.nickname), row.name) << qPrintable(row.nickname);
    const QString longName
        = card::suggestedCardFileName(QString(400, QChar(0x82C7)) + QChar(0xD83D) + QChar(0xDE00));
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith("的名片.bmp"));
    EXPECT_FALSE(longName.isEmpty());
}

TEST_F(CardExport, NeverOverwritesTheAvatarFile)
{
    QImage photo(20, 20, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const QString avatar = dir.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(avatar, "JPG"));
    const QByteArray original = readFileBytes(avatar);
    const QString link = dir.filePath("link.jpg");
    // The symbolic link gives a third path that names the same file.
    ASSERT_TRUE(QFile::link(avatar, link));
    units.编辑框5->setText(avatar);
    画名片(units);

    // The avatar is reached through its own path, through a path with "./" in it, and through the
    // link. Each must be refused as the same file.
    for (const QString &target : {avatar, dir.path() + "/./photo.jpg", link}) {
        host.messages.clear();
        host.answerNextFileDialog(target);
        保存名片(units);
        ASSERT_EQ(host.messages.size(), 1) << qPrintable(target);
        EXPECT_TRUE(host.messages.front().contains("头像")) << qPrintable(host.messages.front());
        EXPECT_TRUE(host.messages.front().startsWith("名片没有保存到“"));
        // The avatar's bytes are compared after every attempt, so a refusal that still wrote the
        // file would be caught.
        EXPECT_EQ(readFileBytes(avatar), original) << qPrintable(target);
    }
}

// A card that has replaced the old one, in a folder whose sync then failed, is saved: the user is
// told so together with the doubt about the disk, never that it was not saved. The still card is
// written on the window's thread, the animated one off it.
TEST_F(CardExport, ACardInPlaceWhoseFolderSyncFailedIsToldAsSavedButUnconfirmed)
{
    // Copies the process-wide save call table and restores it on scope exit. The failing folder
    // sync then does not reach later tests, even when an ASSERT returns early.
    struct RestoreCalls
    {
        sys::SaveCalls calls = sys::saveCalls();
        ~RestoreCalls() { sys::saveCalls() = calls; }
    } restore;
    // The sync sets errno to EIO and returns -1, the usual POSIX failure form.
    sys::saveCalls().syncFolder = [](int) {
        return (errno = EIO), -1;
    };
    // A still BMP and an animated GIF. The GIF's result arrives through the progress callbacks,
    // not the return value.
    for (const QString &name : {QString("card.bmp"), QString("card.gif")}) {
        const QString path = dir.filePath(name);
        QFile old(path);
        // Eight bytes of old content make the save a replacement, not a new file.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old card") == 8);
        old.close();
        host.messages.clear();
        std::vector<bool> working;
        QStringList saved;
        SaveProgress progress;
        progress.working = [&](bool on) {
            working.push_back(on);
        };
        progress.saved = [&](const QString &where) {
            saved << where;
        };
        host.answerNextFileDialog(path);
        const QString returned = 保存名片(units, &progress);
        const QDeadlineTimer patience(120'000);
        // The loop waits for working to go true and then false, for at most two minutes. When
        // working is still empty, no background save started and the wait is skipped.
        while (!working.empty() && working.size() < 2 && !patience.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

        // A still save returns its path at once; an animated one returns empty and reports the
        // path through saved.
        EXPECT_EQ(returned.isEmpty() ? saved.value(0) : returned, path) << qPrintable(name);
        ASSERT_EQ(host.messages.size(), 1) << qPrintable(name);
        const QString &told = host.messages.front();
        // The message must say both saved and unconfirmed, carry the reason text for the EIO
        // failure and the path, and never use the not-saved wording.
        EXPECT_TRUE(told.contains("已保存") && told.contains("未能确认")) << qPrintable(told);
        EXPECT_TRUE(told.contains("读写设备时出错")) << qPrintable(told);
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << qPrintable(told);
        EXPECT_FALSE(told.contains("没有保存")) << qPrintable(told);
        const QByteArray bytes = readFileBytes(path);
        // The replaced file holds the new card: exactly the board's BMP encoding, or at least a
        // GIF89a header for the animated card.
        if (name.endsWith(".bmp"))
            EXPECT_EQ(bytes, imaging::encodeBmp(units.显示画板->image()));
        else
            EXPECT_TRUE(bytes.startsWith("GIF89a")) << bytes.left(16).toHex().constData();
    }
}
