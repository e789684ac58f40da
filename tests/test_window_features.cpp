#include "cardactions.h"
#include "commondialog.h"
#include "drawingboard.h"
#include "editbox.h"
#include "fakedialoghost.h"
#include "localwindowoptions.h"
#include "mainwindow.h"
#include "overflowhint.h"
#include "savednotice.h"
#include "translations.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

template <typename Unit = QWidget> Unit *unit(QWidget &window, const char *name)
{
    auto *found = window.findChild<Unit *>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class WindowFeatures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const MainWindowOptions options = localWindowOptions(dir);
        window = std::make_unique<MainWindow>(options);
        window->准备窗口();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->card().组合框1->count() == 4 && window->webView(); }));
        // Shortcuts work in the active window; a display without a window manager needs help.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        window->close();
        window.reset();
    }

    CardUnits &card() { return window->card(); }

    QString writePicture(const QString &name, QColor colour)
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    void dropOn(QWidget *target, QMimeData *data)
    {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return;
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    FakeDialogHost host;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowFeatures, CtrlCCopiesTheCardUnlessAFieldHasSelectedText)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    for (QWidget *focus :
        {static_cast<QWidget *>(card().编辑框2), static_cast<QWidget *>(card().组合框1)}) {
        clipboard->setText("before");
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *data = clipboard->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->hasImage()) << qPrintable(focus->objectName());
        EXPECT_TRUE(data->formats().contains("image/png"));
        EXPECT_EQ(rgb(clipboard->image()), rgb(card().显示画板->image()));
        EXPECT_EQ(
            rgb(QImage::fromData(data->data("image/png"), "PNG")), rgb(card().显示画板->image()));
    }

    // Selected text copies as usual.
    card().编辑框3->setFocus();
    card().编辑框3->selectAll();
    QTest::keyClick(card().编辑框3, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "博主");
    EXPECT_FALSE(clipboard->mimeData()->hasImage());
}

TEST_F(WindowFeatures, ThePreviewsMenuCopiesAndSaves)
{
    CardActions *actions = window->cardActions();
    const QList<QAction *> menu = card().画板1->actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu.at(0), actions->copyAction());
    EXPECT_EQ(menu.at(0)->text(), "复制名片");
    EXPECT_EQ(menu.at(1), actions->saveAction());
    EXPECT_EQ(menu.at(1)->text(), "保存名片…");
    EXPECT_EQ(card().画板1->contextMenuPolicy(), Qt::ActionsContextMenu);

    QGuiApplication::clipboard()->clear();
    menu.at(0)->trigger();
    EXPECT_EQ(rgb(QGuiApplication::clipboard()->image()), rgb(card().显示画板->image()));
    host.answerNextFileDialog(std::nullopt);
    menu.at(1)->trigger();
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests.back().kind, FileDialogKind::Save);
}

TEST_F(WindowFeatures, CtrlSSavesAndCtrlOChoosesAsTheButtonsDo)
{
    auto *saveButton = unit<QPushButton>(*window, "按钮1");
    auto *avatarButton = unit<QPushButton>(*window, "按钮2");
    EXPECT_EQ(saveButton->text(), "生成制作名片");
    EXPECT_EQ(avatarButton->text(), "选择个性头像");
    EXPECT_EQ(saveButton->toolTip(), "保存名片 (Ctrl+S)");
    EXPECT_EQ(avatarButton->toolTip(), "选择个性头像 (Ctrl+O)");

    const QString avatar = writePicture("avatar.png", Qt::red);
    host.answerNextFileDialog(avatar);
    card().编辑框1->setFocus();
    QTest::keyClick(card().编辑框1, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests.back().kind, FileDialogKind::Open);
    EXPECT_EQ(card().编辑框5->text(), avatar);

    host.answerNextFileDialog(dir.filePath("card.png"), 1);
    QTest::keyClick(card().编辑框1, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(host.fileRequests.size(), 2u);
    EXPECT_EQ(host.fileRequests.back().kind, FileDialogKind::Save);
    EXPECT_EQ(rgb(QImage(dir.filePath("card.png"))), rgb(card().显示画板->image()));
}

TEST_F(WindowFeatures, DialogsStartInSensibleFoldersAndNeverOfferToSaveOverTheAvatar)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    host.answerNextFileDialog(std::nullopt);
    QTest::mouseClick(unit<QPushButton>(*window, "按钮2"), Qt::LeftButton);
    EXPECT_EQ(host.fileRequests.back().directory, pictures);

    // After an avatar is chosen, the open dialog starts beside it; the save dialog never
    // suggests the avatar's own file, even though the two share one dialog.
    const QString avatar = writePicture("face.bmp", Qt::green);
    host.answerNextFileDialog(avatar);
    QTest::mouseClick(unit<QPushButton>(*window, "按钮2"), Qt::LeftButton);
    host.answerNextFileDialog(std::nullopt);
    QTest::mouseClick(unit<QPushButton>(*window, "按钮2"), Qt::LeftButton);
    EXPECT_EQ(host.fileRequests.back().directory, dir.path());
    EXPECT_EQ(host.fileRequests.back().fileName, avatar);

    host.answerNextFileDialog(std::nullopt);
    QTest::mouseClick(unit<QPushButton>(*window, "按钮1"), Qt::LeftButton);
    const FileDialogRequest &save = host.fileRequests.back();
    EXPECT_EQ(save.kind, FileDialogKind::Save);
    EXPECT_NE(QFileInfo(save.fileName).absoluteFilePath(), QFileInfo(avatar).absoluteFilePath());
    EXPECT_TRUE(save.fileName.endsWith(".bmp"));
}

TEST_F(WindowFeatures, DroppingAFileAnywherePutsItIntoTheAvatarBox)
{
    const QString first = writePicture("dropped.png", Qt::blue);
    const QString second = writePicture("second.png", Qt::red);
    const QString nickname = card().编辑框2->text();

    auto *files = new QMimeData;
    files->setUrls({QUrl("https://example.invalid/x.png"), QUrl::fromLocalFile(first),
        QUrl::fromLocalFile(second)});
    dropOn(card().编辑框2, files);
    EXPECT_EQ(card().编辑框5->text(), first);
    EXPECT_EQ(card().编辑框2->text(), nickname);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return qBlue(card().显示画板->image().pixel(56, 76)) > 200; }, 5000));

    auto *single = new QMimeData;
    single->setUrls({QUrl::fromLocalFile(second)});
    dropOn(card().画板1, single);
    EXPECT_EQ(card().编辑框5->text(), second);

    // Text, and a file that is not there, leave the avatar alone.
    auto *text = new QMimeData;
    text->setText("just words");
    dropOn(card().画板1, text);
    auto *missing = new QMimeData;
    missing->setUrls({QUrl::fromLocalFile(dir.filePath("gone.png"))});
    dropOn(card().编辑框1, missing);
    EXPECT_EQ(card().编辑框5->text(), second);
    EXPECT_TRUE(host.messages.isEmpty());
    for (QMimeData *data : {files, single, text, missing})
        delete data;
}

TEST_F(WindowFeatures, ASuccessfulSaveShowsANoticeThatHidesItself)
{
    auto *notice = window->findChild<SavedNotice *>("savedNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    // A failed save says so in a box and shows no notice.
    host.answerNextFileDialog(dir.filePath("no-such-folder/card.bmp"));
    QTest::mouseClick(unit<QPushButton>(*window, "按钮1"), Qt::LeftButton);
    EXPECT_EQ(host.messages.size(), 1);
    EXPECT_FALSE(notice->isVisible());

    host.answerNextFileDialog(dir.filePath("card.bmp"));
    QTest::mouseClick(unit<QPushButton>(*window, "按钮1"), Qt::LeftButton);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("card.bmp"));
    EXPECT_EQ(notice->toolTip(), QDir::toNativeSeparators(dir.filePath("card.bmp")));
    EXPECT_EQ(host.messages.size(), 1);

    // It hides itself after a few seconds; the test lets that time pass at once.
    auto *timer = notice->findChild<QTimer *>("hideTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_GE(timer->interval(), 2000);
    EXPECT_LE(timer->interval(), 8000);
    timer->start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 5000));
}

TEST_F(WindowFeatures, ALineCutAtTheCardsEdgeTurnsRedWhileTypingGoesOn)
{
    EditBox *signature = card().编辑框6;
    EXPECT_EQ(signature->palette().color(QPalette::Text), QColor(Qt::black));
    signature->setFocus();
    signature->selectAll();
    // Typed one character at a time, as an input method commits them.
    for (QChar character : QString("一二三四五六七八九十甲乙")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(signature, &press);
    }
    EXPECT_EQ(signature->text(), "一二三四五六七八九十甲乙");
    EXPECT_EQ(signature->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(signature->toolTip(), OverflowHint::cutOffText());
    EXPECT_EQ(card().编辑框1->palette().color(QPalette::Text), QColor(Qt::black));

    QTest::keyClick(signature, Qt::Key_Backspace);
    QTest::keyClick(signature, Qt::Key_Backspace);
    QTest::keyClick(signature, Qt::Key_Backspace);
    EXPECT_EQ(signature->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(signature->toolTip().isEmpty());
}

TEST_F(WindowFeatures, TheWindowOffersNoMaximizeAndKeepsItsTitle)
{
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window->windowTitle(), "映笺坊——苇舟");
}

TEST(Translations, QtsOwnDialogsSpeakChinese)
{
    ASSERT_TRUE(sys::installChineseTranslations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
}
