// The avatar in the window: decoded off the window's thread, shown when ready, a late picture
// for a path no longer in the box never shown, and a path that draws no picture told why.

#include "avatarproblem.h"
#include "composition.h"
#include "drawingboard.h"
#include "editbox.h"
#include "fakedialoghost.h"
#include "localwindowoptions.h"
#include "mainwindow.h"
#include "picturecache.h"
#include "picturefiles.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstring>
#include <gtest/gtest.h>

class AvatarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<MainWindow>(localWindowOptions(dir));
        window->准备窗口();
        ASSERT_TRUE(QTest::qWaitFor([&] { return card().组合框1->count() == 4; }));
        builtin = avatarShown();
    }

    void TearDown() override
    {
        avatarPictures().waitUntilSettled();
        window->close();
        window.reset();
    }

    CardUnits &card() { return window->card(); }
    QImage avatarShown() { return card().显示画板->image().copy(12, 32, 90, 90); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picturefiles::writeFile(path, bytes));
        return path;
    }

    QString solidPng(const QString &name)
    {
        return write(name, picturefiles::png({40, 30}, [](int, int, int channel) {
            return channel == 0 ? 255 : 0;
        }));
    }

    FakeDialogHost host;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QImage builtin;
};

TEST_F(AvatarWindow, ThePictureComesWhenReadyAndALateOneNeverShows)
{
    const QString photo = write("photo.jpg", picturefiles::jpeg({3000, 2000, 3, true}));
    const QString red = solidPng("red.png");
    QSignalSpy ready(&avatarPictures(), &PictureCache::pictureReady);

    card().编辑框5->setText(photo);
    // Composed at once with what is at hand: the decode runs elsewhere.
    EXPECT_EQ(avatarShown(), builtin);
    EXPECT_TRUE(avatarPictures().hasPending());

    // Another path before the photo is ready: whenever the photo's decode ends, the card shows
    // only what the box names now.
    card().编辑框5->setText(red);
    EXPECT_TRUE(QTest::qWaitFor([&] { return avatarShown().pixel(45, 45) == qRgb(255, 0, 0); }));
    avatarPictures().waitUntilSettled();
    QCoreApplication::processEvents();
    EXPECT_EQ(avatarShown().pixel(45, 45), qRgb(255, 0, 0));
    EXPECT_TRUE(ready.count() >= 1);

    // Back to the photo: while it is decoded anew (or found), the red picture stays.
    card().编辑框5->setText(photo);
    EXPECT_TRUE(avatarShown().pixel(45, 45) == qRgb(255, 0, 0) || !avatarPictures().hasPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return avatarShown().pixel(45, 45) != qRgb(255, 0, 0); }));
    EXPECT_EQ(avatarFilePath(card()), photo);
}

TEST_F(AvatarWindow, APathThatDrawsNoPictureIsToldWhyWithoutColour)
{
    auto *problem = window->findChild<AvatarProblem *>("avatarProblem");
    ASSERT_NE(problem, nullptr);
    QByteArray hugeDeclared = picturefiles::png({});
    hugeDeclared.replace(16, 8, QByteArray("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8));
    const struct
    {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath("gone.png"), "头像文件不存在"},
        {dir.path(), "这是文件夹，不是图片文件"},
        {write("words.png", "just words"), "这不是图片文件"},
        {write("picture.png", "P3\n2 1\n255\n255 0 0 0 0 255\n"), "不支持这种图片格式"},
        {write("cut.png", picturefiles::png({400, 300}).left(200)), "图片已损坏或格式无法读取"},
        {write("huge.png", hugeDeclared), "图片太大，无法显示"},
    };
    EditBox *box = card().编辑框5;
    for (const auto &c : cases) {
        box->setText(c.path);
        avatarPictures().waitUntilSettled();
        const QString told = QStringLiteral("头像未能显示：") + QString::fromUtf8(c.reason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return problem->text() == told; }))
            << qPrintable(c.path) << " " << qPrintable(problem->text());
        EXPECT_TRUE(problem->isVisible());
        // A mark in the field, the field's tooltip and what a screen reader reads out.
        const QList<QAction *> actions = box->actions();
        EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), [](QAction *action) {
            return action->objectName() == "avatarProblemMark" && !action->icon().isNull();
        })) << qPrintable(c.path);
        EXPECT_EQ(box->toolTip(), told);
        EXPECT_EQ(box->accessibleDescription(), told);
        EXPECT_EQ(avatarShown(), builtin) << qPrintable(c.path);
    }
    // An empty box, or a picture, tells nothing.
    for (const QString &fine : {QString(), solidPng("fine.png")}) {
        box->setText(fine);
        avatarPictures().waitUntilSettled();
        EXPECT_TRUE(QTest::qWaitFor([&] { return problem->isHidden(); })) << qPrintable(fine);
        EXPECT_TRUE(box->actions().isEmpty());
        EXPECT_TRUE(box->accessibleDescription().isEmpty());
    }
}

TEST_F(AvatarWindow, APastedFileAddressOrAPathWithBlanksAroundItNamesItsFile)
{
    auto *problem = window->findChild<AvatarProblem *>("avatarProblem");
    ASSERT_NE(problem, nullptr);
    ASSERT_TRUE(QDir(dir.path()).mkpath("我的 头像"));
    const QString red = solidPng("我的 头像/红色 头像#1.png");
    const QString encoded = QUrl::fromLocalFile(red).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(encoded.contains("%20") && encoded.contains("%E7"));
    const QString spellings[] = {
        red + " ",
        red + "\n",
        "\t " + red + "\r\n",
        encoded,
        encoded + "\n",
        "FILE://localhost" + encoded.mid(int(strlen("file://"))),
        // As some file managers copy it: the letters and blanks as they are.
        "file://" + QString(red).replace("#", "%23"),
    };
    EditBox *box = card().编辑框5;
    for (const QString &spelling : spellings) {
        box->setText(QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return avatarShown() == builtin; }));
        box->setText(spelling);
        avatarPictures().waitUntilSettled();
        EXPECT_TRUE(QTest::qWaitFor([&] { return avatarShown().pixel(45, 45) == qRgb(255, 0, 0); }))
            << qPrintable(spelling) << " " << qPrintable(problem->text());
        EXPECT_TRUE(problem->isHidden()) << qPrintable(spelling);
        EXPECT_EQ(avatarFilePath(card()), red) << qPrintable(spelling);
    }
    // The field keeps the text as it was pasted.
    box->setText(encoded + " ");
    EXPECT_EQ(box->text(), encoded + " ");
    // An address of another machine names no file here.
    box->setText("file://example.org" + encoded.mid(int(strlen("file://"))));
    avatarPictures().waitUntilSettled();
    EXPECT_TRUE(QTest::qWaitFor([&] { return problem->text() == "头像未能显示：头像文件不存在"; }))
        << qPrintable(problem->text());
}
