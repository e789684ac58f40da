// The avatar in the window: decoded off the window's thread, shown when ready, a late picture
// for a path no longer in the box never shown, and a path that draws no picture told why.

#include "avatarproblem.h"
#include "cardmessages.h"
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
#include <QFontMetrics>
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
        window = std::make_unique<ui::MainWindow>(localWindowOptions(dir));
        window->准备窗口();
        ASSERT_TRUE(QTest::qWaitFor([&] { return card().组合框1->count() == 4; }));
        builtin = avatarShown();
    }

    void TearDown() override
    {
        card().document.pictures().waitUntilSettled();
        window->close();
        window.reset();
    }

    ui::CardUnits &card() { return window->card(); }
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
    std::unique_ptr<ui::MainWindow> window;
    QImage builtin;
};

TEST_F(AvatarWindow, ThePictureComesWhenReadyAndALateOneNeverShows)
{
    const QString photo = write("photo.jpg", picturefiles::jpeg({3000, 2000, 3, true}));
    const QString red = solidPng("red.png");
    QSignalSpy ready(&card().document.pictures(), &card::PictureCache::pictureReady);

    card().编辑框5->setText(photo);
    // Composed at once with what is at hand: the decode runs elsewhere.
    EXPECT_EQ(avatarShown(), builtin);
    EXPECT_TRUE(card().document.pictures().hasPending());

    // Another path before the photo is ready: whenever the photo's decode ends, the card shows
    // only what the box names now.
    card().编辑框5->setText(red);
    EXPECT_TRUE(QTest::qWaitFor([&] { return avatarShown().pixel(45, 45) == qRgb(255, 0, 0); }));
    card().document.pictures().waitUntilSettled();
    QCoreApplication::processEvents();
    EXPECT_EQ(avatarShown().pixel(45, 45), qRgb(255, 0, 0));
    EXPECT_TRUE(ready.count() >= 1);

    // Back to the photo: while it is decoded anew (or found), the red picture stays.
    card().编辑框5->setText(photo);
    EXPECT_TRUE(
        avatarShown().pixel(45, 45) == qRgb(255, 0, 0) || !card().document.pictures().hasPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return avatarShown().pixel(45, 45) != qRgb(255, 0, 0); }));
    EXPECT_EQ(card().document.shownAvatarPath(), photo);
}

TEST_F(AvatarWindow, APathThatDrawsNoPictureIsToldWhyWithoutColour)
{
    auto *problem = window->findChild<ui::AvatarProblem *>("avatarProblem");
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
        card().document.pictures().waitUntilSettled();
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
        card().document.pictures().waitUntilSettled();
        EXPECT_TRUE(QTest::qWaitFor([&] { return problem->isHidden(); })) << qPrintable(fine);
        EXPECT_TRUE(box->actions().isEmpty());
        EXPECT_TRUE(box->accessibleDescription().isEmpty());
    }
}

// A file cut short shows what was in it, and says that the picture is incomplete.
TEST_F(AvatarWindow, ACutPictureShowsWhatWasReadAndSaysItIsIncomplete)
{
    auto *problem = window->findChild<ui::AvatarProblem *>("avatarProblem");
    ASSERT_NE(problem, nullptr);
    // Red on top; below, detail that takes most of the file.
    const auto redOverDetail = [](int x, int y, int channel) {
        if (y < 24)
            return channel == 0 ? 255 : 0;
        return (x * 37 + y * 91 + channel * 50) % 256;
    };
    const QByteArray whole = picturefiles::jpeg({90, 90, 3, false, 95}, redOverDetail);
    const QString cut = write("cut.jpg", whole.left(whole.size() * 3 / 5));
    EditBox *box = card().编辑框5;
    box->setText(cut);
    card().document.pictures().waitUntilSettled();
    const QString told = QStringLiteral("头像未能完整显示：图片不完整");
    EXPECT_TRUE(QTest::qWaitFor([&] { return problem->text() == told; }))
        << qPrintable(problem->text());
    EXPECT_EQ(problem->reason(), "图片不完整");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(box->toolTip(), told);
    // The top of the picture, as it was decoded, is on the card.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QRgb top = avatarShown().pixel(45, 5);
        return qRed(top) > 200 && qGreen(top) < 60 && qBlue(top) < 60;
    }));

    box->setText(write("whole.jpg", whole));
    card().document.pictures().waitUntilSettled();
    EXPECT_TRUE(QTest::qWaitFor([&] { return problem->isHidden(); }));
}

// Every reason shows whole under the buttons, above the links: the window's width never
// changes, so this holds at every size (the suite runs again at a screen scale of 1.5).
TEST_F(AvatarWindow, EveryReasonShowsWhole)
{
    using imaging::PictureProblem;
    auto *problem = window->findChild<ui::AvatarProblem *>("avatarProblem");
    auto *links = window->findChild<QWidget *>("超级链接框3");
    ASSERT_NE(problem, nullptr);
    ASSERT_NE(links, nullptr);
    for (int i = int(PictureProblem::None) + 1; i <= int(PictureProblem::Incomplete); ++i) {
        problem->tell(PictureProblem(i));
        const QString text = problem->text();
        ASSERT_FALSE(card::pictureProblemText(PictureProblem(i)).isEmpty()) << i;
        EXPECT_TRUE(text.endsWith(card::pictureProblemText(PictureProblem(i)))) << qPrintable(text);
        const QRect room = problem->contentsRect();
        const QRect needed = QFontMetrics(problem->font())
                                 .boundingRect(QRect(0, 0, room.width(), 10000),
                                     int(problem->alignment()) | Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), room.width()) << qPrintable(text);
        EXPECT_LE(needed.height(), room.height()) << qPrintable(text);
        EXPECT_TRUE(problem->wordWrap()
            || QFontMetrics(problem->font()).horizontalAdvance(text) <= room.width());
        // Inside the settings frame, clear of the links under it.
        EXPECT_TRUE(problem->parentWidget()->rect().contains(problem->geometry()))
            << qPrintable(text);
        const QRect shown(problem->mapTo(window.get(), QPoint(0, 0)), problem->size());
        EXPECT_LE(shown.bottom(), links->geometry().top()) << qPrintable(text);
    }
    problem->tell(PictureProblem::None);
    EXPECT_TRUE(problem->isHidden());
}

TEST_F(AvatarWindow, APastedFileAddressOrAPathWithBlanksAroundItNamesItsFile)
{
    auto *problem = window->findChild<ui::AvatarProblem *>("avatarProblem");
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
        card().document.pictures().waitUntilSettled();
        EXPECT_TRUE(QTest::qWaitFor([&] { return avatarShown().pixel(45, 45) == qRgb(255, 0, 0); }))
            << qPrintable(spelling) << " " << qPrintable(problem->text());
        EXPECT_TRUE(problem->isHidden()) << qPrintable(spelling);
        EXPECT_EQ(card().document.shownAvatarPath(), red) << qPrintable(spelling);
    }
    // The field keeps the text as it was pasted.
    box->setText(encoded + " ");
    EXPECT_EQ(box->text(), encoded + " ");
    // An address of another machine names no file here.
    box->setText("file://example.org" + encoded.mid(int(strlen("file://"))));
    card().document.pictures().waitUntilSettled();
    EXPECT_TRUE(QTest::qWaitFor([&] { return problem->text() == "头像未能显示：头像文件不存在"; }))
        << qPrintable(problem->text());
}
