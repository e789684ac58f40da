#include "cardfixture.h"
#include "composition.h"
#include "export.h"
#include "fakedialoghost.h"
#include "templates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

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
        EXPECT_TRUE(readAll(dir.filePath(name)).startsWith("BM"));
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
    EXPECT_EQ(readAll(path), units.显示画板->toBmp());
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
    EXPECT_EQ(readAll(blocker), "keep me");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList {"not-a-folder"});
}
