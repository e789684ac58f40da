#include "cardfixture.h"
#include "composition.h"
#include "export.h"
#include "fakedialoghost.h"
#include "savename.h"
#include "templates.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace { } // namespace

class CardExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
        初始化模版(units);
    }

    QImage savedAs(const QString &name)
    {
        host.answerNextFileDialog(dir.filePath(name));
        保存名片(units);
        return QImage(dir.filePath(name), "BMP");
    }

    FakeDialogHost host;
    QTemporaryDir dir;
    CardFixture fixture;
    CardUnits &units = fixture.units;
};

TEST_F(CardExport, SavesThePreviewPixelForPixelAsBmp)
{
    for (int selection : {0, 1, 2, 3}) {
        units.组合框1->setCurrentIndex(selection);
        画名片(units);
        const QString name = QString("card%1.bmp").arg(selection);
        const QImage saved = savedAs(name);
        EXPECT_TRUE(readFileBytes(dir.filePath(name)).startsWith("BM"));
        ASSERT_EQ(saved.size(), QSize(300, 140));
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            fixture.shown().convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(CardExport, AsksWithTheBmpFilterEveryTime)
{
    units.通用对话框1->setFilter("图片文件(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif");
    units.通用对话框1->setKind(FileDialogKind::Open);
    units.通用对话框1->setDefaultExtension("gif");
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
    const QImage before = fixture.shown();
    units.编辑框1->setText("typed but not composed");
    EXPECT_EQ(savedAs("card.bmp").convertToFormat(QImage::Format_RGB32),
        before.convertToFormat(QImage::Format_RGB32));
}

TEST_F(CardExport, CancelWritesNothing)
{
    host.answerNextFileDialog(std::nullopt);
    保存名片(units);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(CardExport, ANameWithoutExtensionGetsBmp)
{
    host.answerNextFileDialog(dir.filePath("mycard"));
    保存名片(units);
    EXPECT_TRUE(QFile::exists(dir.filePath("mycard.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("mycard")));
}

TEST_F(CardExport, SavingOverAFileReplacesItWholly)
{
    const QString path = dir.filePath("old.bmp");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1 << 20, 'x'));
    old.close();
    savedAs("old.bmp");
    EXPECT_EQ(readFileBytes(path), units.显示画板->toBmp());
}

TEST_F(CardExport, AFailedWriteIsReportedAndLeavesNoFile)
{
    const QString blocker = dir.filePath("not-a-folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    for (const QString &target : {blocker + "/card.bmp", dir.filePath("gone/card.bmp")}) {
        host.messages.clear();
        host.answerNextFileDialog(target);
        保存名片(units);
        ASSERT_EQ(host.messages.size(), 1) << qPrintable(target);
        EXPECT_TRUE(host.messages.front().contains(QDir::toNativeSeparators(target)));
    }
    EXPECT_EQ(readFileBytes(blocker), "keep me");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList {"not-a-folder"});
}

TEST_F(CardExport, SuggestsACardNamedAfterTheNicknameNeverTheAvatarFile)
{
    const QString avatar = dir.filePath("photo.jpg");
    ASSERT_TRUE(QImage(20, 20, QImage::Format_RGB32).save(avatar, "JPG"));
    units.编辑框5->setText(avatar);
    // The avatar chooser leaves its path in the shared dialog.
    units.通用对话框1->setFileName(avatar);
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QFileInfo(pictures).isDir())
        pictures = QDir::homePath();

    host.answerNextFileDialog(std::nullopt);
    保存名片(units);
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests.back().fileName, QDir(pictures).filePath("苇舟的名片.bmp"));

    // After a save, the next card is suggested beside the last one.
    QTemporaryDir elsewhere;
    host.answerNextFileDialog(elsewhere.filePath("first.bmp"));
    保存名片(units);
    units.编辑框1->setText("  ");
    host.answerNextFileDialog(std::nullopt);
    保存名片(units);
    EXPECT_EQ(host.fileRequests.back().fileName, QDir(elsewhere.path()).filePath("名片.bmp"));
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
    for (const auto &row : table)
        EXPECT_EQ(suggestedCardFileName(row.nickname), row.name) << qPrintable(row.nickname);
    const QString longName
        = suggestedCardFileName(QString(400, QChar(0x82C7)) + QChar(0xD83D) + QChar(0xDE00));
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
    ASSERT_TRUE(QFile::link(avatar, link));
    units.编辑框5->setText(avatar);
    画名片(units);

    for (const QString &target : {avatar, dir.path() + "/./photo.jpg", link}) {
        host.messages.clear();
        host.answerNextFileDialog(target);
        保存名片(units);
        ASSERT_EQ(host.messages.size(), 1) << qPrintable(target);
        EXPECT_TRUE(host.messages.front().contains("头像")) << qPrintable(host.messages.front());
        EXPECT_TRUE(host.messages.front().startsWith("名片没有保存到“"));
        EXPECT_EQ(readFileBytes(avatar), original) << qPrintable(target);
    }
}
