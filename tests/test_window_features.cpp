#include "cardactions.h"
#include "carddrag.h"
#include "commondialog.h"
#include "drawingboard.h"
#include "editbox.h"
#include "fieldhints.h"
#include "mainwindow.h"
#include "previewaccess.h"
#include "qtfiledialog.h"
#include "savednotice.h"
#include "translations.h"
#include "tuneswitch.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using ui::CardActions;
using ui::FieldHints;
using ui::PreviewAccess;
using ui::SavedNotice;
using ui::TuneSwitch;

class WindowFeatures : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        openWindow();
        activateWindow();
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

TEST_F(WindowFeatures, TheCardDragsOutAsPngAndAsAFileOnlyPastTheDragDistance)
{
    QStandardPaths::setTestModeEnabled(true);
    std::vector<std::unique_ptr<QMimeData>> drags;
    window->cardDrag()->setStarter(
        [&](std::unique_ptr<QMimeData> data) { drags.push_back(std::move(data)); });
    card().编辑框1->setText("小/舟");
    DrawingBoard *board = card().显示画板;
    const QPoint start = board->rect().center();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(
            type, QPointF(at), QPointF(board->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(board, &event);
    };
    const int distance = QApplication::startDragDistance();

    // A click, and a press that wanders less than the drag distance, drag nothing.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(distance - 1, 0), Qt::LeftButton);
    EXPECT_TRUE(drags.empty());
    // Moving without a button held, after the release, drags nothing either.
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    send(QEvent::MouseMove, start + QPoint(3 * distance, 0), Qt::NoButton);
    EXPECT_TRUE(drags.empty());

    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(distance, 0), Qt::LeftButton);
    ASSERT_EQ(drags.size(), 1u);
    const QMimeData &data = *drags.front();
    const QImage shown = rgb(board->image());
    EXPECT_EQ(rgb(QImage::fromData(data.data("image/png"), "PNG")), shown);
    EXPECT_EQ(rgb(qvariant_cast<QImage>(data.imageData())), shown);
    ASSERT_EQ(data.urls().size(), 1);
    const QString file = data.urls().front().toLocalFile();
    EXPECT_EQ(QFileInfo(file).fileName(), "小舟的名片.png");
    EXPECT_TRUE(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), data.data("image/png"));
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);

    // Let go over the window itself, the card does not become its own avatar.
    const QString avatar = card().编辑框5->text();
    auto copy = std::make_unique<QMimeData>();
    for (const QString &format : data.formats())
        copy->setData(format, data.data(format));
    dropOn(card().编辑框2, copy.get());
    EXPECT_EQ(card().编辑框5->text(), avatar);
    EXPECT_EQ(card().编辑框2->text(), "苇舟小筑");

    // A press beside the card, on the frame's checkerboard, starts no drag.
    const QPoint beside = board->mapTo(card().画板1, QPoint(-4, -4));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(beside),
        QPointF(card().画板1->mapToGlobal(beside)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card().画板1, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(beside + QPoint(0, 2 * distance)),
        QPointF(card().画板1->mapToGlobal(beside + QPoint(0, 2 * distance))), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card().画板1, &move);
    EXPECT_EQ(drags.size(), 1u);
    QFile::remove(file);
    QStandardPaths::setTestModeEnabled(false);
}

TEST_F(WindowFeatures, ThePreviewsMenuCopiesAndSaves)
{
    CardActions *actions = window->cardActions();
    const QList<QAction *> menu = card().画板1->actions();
    ASSERT_EQ(menu.size(), 7);
    EXPECT_EQ(menu.at(0), actions->copyAction());
    EXPECT_EQ(menu.at(0)->text(), "复制名片");
    EXPECT_EQ(menu.at(1), actions->saveAction());
    EXPECT_EQ(menu.at(1)->text(), "保存名片…");
    EXPECT_EQ(menu.at(2)->text(), "打开名片…");
    // And the switch for the avatar's animation (test_preview_animation).
    EXPECT_EQ(menu.at(3)->text(), "播放头像动画");
    // After them, set apart, the avatar's framing and the shrinking of long lines.
    EXPECT_TRUE(menu.at(4)->isSeparator());
    EXPECT_EQ(menu.at(5)->text(), "头像取景");
    EXPECT_NE(menu.at(5)->menu(), nullptr);
    EXPECT_EQ(menu.at(6)->text(), "缩小过长的行");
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
    auto *saveButton = unit<QPushButton>("按钮1");
    auto *avatarButton = unit<QPushButton>("按钮2");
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
    QTest::mouseClick(unit<QPushButton>("按钮2"), Qt::LeftButton);
    EXPECT_EQ(host.fileRequests.back().directory, pictures);

    // After an avatar is chosen, the open dialog starts beside it; the save dialog never
    // suggests the avatar's own file, even though the two share one dialog.
    const QString avatar = writePicture("face.bmp", Qt::green);
    host.answerNextFileDialog(avatar);
    QTest::mouseClick(unit<QPushButton>("按钮2"), Qt::LeftButton);
    host.answerNextFileDialog(std::nullopt);
    QTest::mouseClick(unit<QPushButton>("按钮2"), Qt::LeftButton);
    EXPECT_EQ(host.fileRequests.back().directory, dir.path());
    EXPECT_EQ(host.fileRequests.back().fileName, avatar);

    host.answerNextFileDialog(std::nullopt);
    QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
    const FileDialogRequest &save = host.fileRequests.back();
    EXPECT_EQ(save.kind, FileDialogKind::Save);
    EXPECT_NE(QFileInfo(save.fileName).absoluteFilePath(), QFileInfo(avatar).absoluteFilePath());
    EXPECT_TRUE(save.fileName.endsWith(".bmp"));
}

// One showing's settings never carry over to the next: after a card is saved, a picture chosen
// to open whose name has no extension is taken as it is named.
TEST_F(WindowFeatures, AnAvatarWithoutExtensionIsTakenAsNamedAfterASave)
{
    host.answerNextFileDialog(dir.filePath("card.bmp"));
    QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("card.bmp")));

    const QString avatar = writePicture("face", Qt::green, "PNG");
    host.answerNextFileDialog(avatar);
    QTest::mouseClick(unit<QPushButton>("按钮2"), Qt::LeftButton);
    EXPECT_EQ(host.fileRequests.back().defaultExtension, QString());
    EXPECT_EQ(card().编辑框5->text(), avatar);

    // A card saved without extension still gets that of the chosen entry.
    host.answerNextFileDialog(dir.filePath("second"), 1);
    QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("second.png")));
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

// A file whose name is not UTF-8 (here GBK for 你好) cannot be spelt in Qt's file names: its drop
// says so and leaves the avatar alone; a UTF-8 name beside it is taken as usual.
TEST_F(WindowFeatures, ADroppedFileWhoseNameIsNotUtf8IsRefusedWithAReason)
{
    const QByteArray gbkName = QFile::encodeName(dir.path()) + "/\xC4\xE3\xBA\xC3.png";
    const QString utf8Name = writePicture(QStringLiteral("你好.png"), Qt::green);
    ASSERT_TRUE(QFile::copy(utf8Name, dir.filePath("copy.png")));
    ASSERT_EQ(
        ::rename(QFile::encodeName(dir.filePath("copy.png")).constData(), gbkName.constData()), 0);
    const QString before = card().编辑框5->text();
    const QUrl gbkUrl = QUrl::fromEncoded("file://" + gbkName.toPercentEncoding("/"));
    ASSERT_TRUE(gbkUrl.isLocalFile());

    auto *refused = new QMimeData;
    refused->setUrls({gbkUrl});
    dropOn(card().画板1, refused);
    EXPECT_EQ(card().编辑框5->text(), before);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.first().contains(QStringLiteral("UTF-8")))
        << qPrintable(host.messages.first());
    EXPECT_TRUE(host.messages.first().contains(QStringLiteral("改一个名字")));

    // Beside a name that works, the one that does not is passed over in silence.
    auto *both = new QMimeData;
    both->setUrls({gbkUrl, QUrl::fromLocalFile(utf8Name)});
    dropOn(card().画板1, both);
    EXPECT_EQ(card().编辑框5->text(), utf8Name);
    EXPECT_EQ(host.messages.size(), 1);
    for (QMimeData *data : {refused, both})
        delete data;
}

TEST_F(WindowFeatures, ASuccessfulSaveShowsANoticeThatHidesItself)
{
    auto *notice = window->findChild<SavedNotice *>("savedNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    // A failed save says so in a box and shows no notice.
    host.answerNextFileDialog(dir.filePath("no-such-folder/card.bmp"));
    QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
    EXPECT_EQ(host.messages.size(), 1);
    EXPECT_FALSE(notice->isVisible());

    host.answerNextFileDialog(dir.filePath("card.bmp"));
    QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("card.bmp"));
    // The whole path is its tooltip and its description.
    const QString full = "名片已保存到：" + QDir::toNativeSeparators(dir.filePath("card.bmp"));
    EXPECT_TRUE(notice->toolTip().startsWith(full)) << qPrintable(notice->toolTip());
    EXPECT_EQ(host.messages.size(), 1);
    // A screen reader hears it as an alert that reads the notice's text, the whole note as its
    // description.
    QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(notice);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), notice->text());
    EXPECT_EQ(alert->text(QAccessible::Description), notice->toolTip());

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

TEST_F(WindowFeatures, TheNoticeTellsTheFilesSizeAndSuggestsPngForALargeFile)
{
    auto *notice = window->findChild<SavedNotice *>("savedNotice");
    ASSERT_NE(notice, nullptr);
    const QString hint = "文件较大，论坛签名图常限 100 KB 以内，可改存为 PNG";
    const QRect links[] = {unit("超级链接框3")->geometry(), unit("超级链接框7")->geometry()};
    ASSERT_EQ(notice->parentWidget(), unit("超级链接框3")->parentWidget());
    // Shown, whole and clear of the links, whatever the note and however deep the folder.
    const auto keepsItsPlace = [&] {
        EXPECT_TRUE(notice->isVisible());
        for (const QRect &link : links)
            EXPECT_FALSE(notice->geometry().intersects(link))
                << notice->geometry().bottom() << " " << link.top();
        const QRect inside = notice->contentsRect();
        const QStringList shown = notice->text().split('\n');
        EXPECT_LE(int(shown.size()) * notice->fontMetrics().lineSpacing(), inside.height());
        for (const QString &line : shown)
            EXPECT_LE(notice->fontMetrics().horizontalAdvance(line), inside.width())
                << qPrintable(line);
    };

    // The BMP card, 300 × 140 at three bytes a pixel, is larger than forums like.
    QTemporaryDir deepRoot;
    const QString deep = deepRoot.filePath("一个很深的文件夹/又一层文件夹/还有一层/名片");
    ASSERT_TRUE(QDir().mkpath(deep));
    for (const QString &folder : {dir.path(), deep}) {
        SCOPED_TRACE(folder.toStdString());
        const QString path = QDir(folder).filePath("card.bmp");
        host.answerNextFileDialog(path);
        QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
        ASSERT_EQ(QFileInfo(path).size(), 54 + 300 * 140 * 3);
        keepsItsPlace();
        const QStringList lines = notice->text().split('\n');
        ASSERT_EQ(lines.size(), 2) << qPrintable(notice->text());
        EXPECT_TRUE(lines.at(0).startsWith("已保存：")) << qPrintable(lines.at(0));
        EXPECT_TRUE(lines.at(0).endsWith("card.bmp（123 KB）")) << qPrintable(lines.at(0));
        EXPECT_EQ(lines.at(1), SavedNotice::ShortLargeFileHint);
        EXPECT_EQ(notice->toolTip(),
            "名片已保存到：" + QDir::toNativeSeparators(path) + "（123 KB）\n" + hint);
    }
    // The links take their clicks while it shows.
    QWidget *link = unit("超级链接框3");
    EXPECT_EQ(window->childAt(link->geometry().center()), link);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(host.openedAddresses.size(), 1);

    // A PNG card is small: its size, and no hint.
    host.answerNextFileDialog(dir.filePath("card.png"), 1);
    QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
    const qint64 pngSize = QFileInfo(dir.filePath("card.png")).size();
    ASSERT_GT(pngSize, 0);
    ASSERT_LE(pngSize, 100 * 1024);
    EXPECT_TRUE(notice->text().endsWith(
        QString("card.png（%1 KB）").arg(std::max<qint64>(1, (pngSize + 512) / 1024))))
        << qPrintable(notice->text());
    EXPECT_FALSE(notice->text().contains('\n'));
    EXPECT_FALSE(notice->toolTip().contains(hint));
    keepsItsPlace();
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
    EXPECT_EQ(signature->toolTip(), FieldHints::cutOffText());
    EXPECT_EQ(card().编辑框1->palette().color(QPalette::Text), QColor(Qt::black));
    // Not by colour alone: a sign in the box, and words for a screen reader.
    EXPECT_NE(signature->findChild<QAction *>("cutOffSign"), nullptr);
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(signature);
    EXPECT_EQ(box->text(QAccessible::Description), FieldHints::cutOffText());
    EXPECT_EQ(box->text(QAccessible::Name), "个性签名");

    QTest::keyClick(signature, Qt::Key_Backspace);
    QTest::keyClick(signature, Qt::Key_Backspace);
    QTest::keyClick(signature, Qt::Key_Backspace);
    EXPECT_EQ(signature->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(signature->toolTip().isEmpty());
    EXPECT_EQ(signature->findChild<QAction *>("cutOffSign"), nullptr);
    EXPECT_TRUE(box->text(QAccessible::Description).isEmpty());
}

TEST_F(WindowFeatures, TheKeyboardReachesThePreviewsMenuTheLinksAndTheTuneSwitch)
{
    auto *access = window->findChild<PreviewAccess *>("previewAccess");
    ASSERT_NE(access, nullptr);
    DrawingBoard *preview = card().画板1;
    preview->setFocus();
    ASSERT_TRUE(preview->hasFocus());

    // The Menu key comes as a keyboard context-menu event; Shift+F10 as a key.
    const auto menuOpens = [&](const std::function<void()> &press) {
        press();
        QMenu *menu = access->openMenu();
        if (!menu)
            return QStringList();
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << action->text() + " " + action->shortcut().toString();
        // It opens over the card, not wherever the mouse pointer happens to be.
        EXPECT_TRUE(
            QRect(preview->mapToGlobal(QPoint(0, 0)), preview->size()).contains(menu->pos()));
        menu->close();
        QCoreApplication::processEvents();
        return entries;
    };
    const QStringList expected = {"复制名片 Ctrl+C", "保存名片… Ctrl+S", "打开名片… Ctrl+Shift+O",
        "播放头像动画 ", " ", "头像取景 ", "缩小过长的行 "};
    EXPECT_EQ(menuOpens([&] {
        QContextMenuEvent menuKey(
            QContextMenuEvent::Keyboard, QPoint(-500, -500), QPoint(-500, -500));
        QCoreApplication::sendEvent(preview, &menuKey);
    }),
        expected);
    EXPECT_EQ(
        menuOpens([&] { QTest::keyClick(preview, Qt::Key_F10, Qt::ShiftModifier); }), expected);
    EXPECT_TRUE(preview->toolTip().contains("Ctrl+C"));

    // A link opens on Enter and on Space.
    QWidget *link = unit("超级链接框7");
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(host.openedAddresses.size(), 2);

    // The tune switch is a Tab stop that Space toggles, and it names its key; so do the
    // buttons and the about frame's menu entry.
    TuneSwitch *tune = window->tuneSwitch();
    auto *button = qobject_cast<QToolButton *>(tune->button());
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_TRUE(button->toolTip().contains("Ctrl+M"));
    EXPECT_EQ(tune->action()->shortcut(), QKeySequence("Ctrl+M"));
    button->setFocus();
    const bool before = tune->isOn();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(tune->isOn(), !before);
    EXPECT_EQ(button->isChecked(), tune->isOn()) << "shown pressed while on, not by colour";
    QTest::keyClick(button, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(tune->isOn(), before);
}

namespace {
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}
} // namespace

// At a whole screen scale the card's pixels become squares; at 1.5 nearest pixels would make its
// strokes alternately one and two pixels wide, so it is scaled smoothly there.
TEST_F(WindowFeatures, ThePreviewIsSharpAtEveryScreenScale)
{
    DrawingBoard *board = card().显示画板;
    const QImage card = rgb(board->image());
    const auto shownAt = [&](qreal scale) {
        QImage target(
            (QSizeF(board->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(scale);
        target.fill(Qt::white);
        board->render(&target);
        target.setDevicePixelRatio(1);
        return rgb(target);
    };
    const QImage doubled = shownAt(2);
    EXPECT_EQ(doubled, card.scaled(card.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    const QImage oneAndHalf = shownAt(1.5);
    const QSize size = oneAndHalf.size();
    const QImage nearest = card.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage smooth = card.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(oneAndHalf, smooth), meanDifference(oneAndHalf, nearest) / 2);
    EXPECT_EQ(rgb(board->image()), card) << "the saved card stays as it is";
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

// Where the desktop offers no dialog of its own, Qt's shows: in Chinese throughout, with its
// columns whole.
TEST(Translations, QtsOwnFileDialogSpeaksChineseAndShowsItsColumnsWhole)
{
    ASSERT_TRUE(sys::installChineseTranslations());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("子文件夹"));
    QImage(4, 4, QImage::Format_RGB32).save(dir.filePath("名片.bmp"));
    // A type whose name is longer than the width Qt gives the type column.
    QFile document(dir.filePath("说明.pptx"));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();
    // A type the system names in English only, large enough to be counted in kilobytes.
    QFile picture(dir.filePath("头像.avif"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(3000, '\0'));
    picture.close();

    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = "图片文件(*.bmp)|*.bmp|所有文件(*)|*";
    request.filterIndex = 1;
    request.defaultExtension = "bmp";
    request.directory = dir.path();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    widgets::setUpFileDialog(dialog, request);
    auto *view = dialog.findChild<QTreeView *>("treeView");
    ASSERT_NE(view, nullptr);
    // Qt keeps the columns' widths for all its programs, in the user's settings; what another
    // program or an English run left there must not cut these.
    for (int column = 1; column < 4; ++column)
        view->header()->resizeSection(column, 20);
    dialog.resize(720, 420);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QAbstractItemModel *model = view->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 4; }, 5000));
    QCoreApplication::processEvents();

    // Every word the list shows: headers, types, sizes and dates.
    const QRegularExpression english("[A-Za-z]{3,}");
    for (int column = 0; column < model->columnCount(); ++column)
        EXPECT_FALSE(model->headerData(column, Qt::Horizontal).toString().contains(english))
            << column;
    QStringList shown;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        for (int column = 1; column < 4; ++column)
            shown << model->index(row, column, view->rootIndex()).data().toString();
    EXPECT_TRUE(shown.contains("文件夹")) << qPrintable(shown.join(" | "));
    // The size column and its units say what Chinese file managers say.
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Size"), "大小");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "大小");
    EXPECT_TRUE(shown.contains("AVIF 图片")) << qPrintable(shown.join(" | "));
    EXPECT_TRUE(shown.filter(QRegularExpression("^2\\.93 KB$")).size() == 1)
        << qPrintable(shown.join(" | "));
    EXPECT_TRUE(shown.filter("iB").isEmpty()) << qPrintable(shown.join(" | "));
    for (const QString &text : shown) {
        // Names of file types may carry a brand ("Windows BMP 图像").
        QString words = text;
        words.remove(QRegularExpression("Windows|BMP|PowerPoint|AVIF"));
        EXPECT_FALSE(words.contains(english)) << qPrintable(text);
    }
    for (QLabel *label : dialog.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(english)) << qPrintable(label->text());
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        EXPECT_FALSE(button->text().remove('&').contains(english)) << qPrintable(button->text());

    // Size, type and date show whole; the name takes the rest, and the columns fill the view.
    QHeaderView *header = view->header();
    QCoreApplication::processEvents();
    for (int column = 1; column < header->count(); ++column) {
        EXPECT_FALSE(header->isSectionHidden(column));
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QString text = model->index(row, column, view->rootIndex()).data().toString();
            EXPECT_GE(header->sectionSize(column), view->fontMetrics().horizontalAdvance(text) + 8)
                << qPrintable(text);
        }
    }
    EXPECT_EQ(header->length(), view->viewport()->width());
    dialog.close();
}

TEST_F(WindowFeatures, ALineBreakPastedIntoAFieldIsABlankInTheFieldAndOnTheCard)
{
    const struct
    {
        const char *pasted;
        const char *shown;
    } cases[] = {
        {"第一行\n第二行", "第一行 第二行"},
        {"第一行\r\n第二行\n", "第一行 第二行 "},
        {"a\rb\u2029c\u2028d", "a b c d"},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    EditBox *box = card().编辑框6;
    for (const auto &c : cases) {
        const QString shown = QString::fromUtf8(c.shown);
        box->setText("签名：");
        box->setFocus();
        box->end(false);
        clipboard->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "签名：" + shown) << c.shown;
        EXPECT_EQ(box->displayText(), box->text()) << c.shown;
        EXPECT_EQ(box->cursorPosition(), box->text().size()) << c.shown;
        const QImage pasted = rgb(card().显示画板->image());

        // The card is the one that the text as shown makes.
        box->setText(QString());
        box->setText("签名：" + shown);
        EXPECT_EQ(pasted, rgb(card().显示画板->image())) << c.shown;
    }
}

// A maximised window is the window manager's to size: the layout does not fit its width then,
// which would make the manager forget the size to go back to.
TEST_F(WindowFeatures, TheLayoutLeavesAMaximisedWindowsSizeAlone)
{
    const QSize before = window->size();
    auto *settings = unit("外形框1");
    const int frameWidth = settings->width();
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        // A bare display has no window manager to change the size; a settings frame wider
        // than the window's width makes any fitting show.
        window->setWindowState(state);
        ASSERT_TRUE(window->windowState() & state);
        settings->resize(frameWidth + 80, settings->height());
        QResizeEvent resized(window->size(), window->size());
        QCoreApplication::sendEvent(window.get(), &resized);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->size(), before) << state;
        EXPECT_TRUE(window->windowState() & state) << state;
        settings->resize(frameWidth, settings->height());
        window->setWindowState(Qt::WindowNoState);
    }
    // Back to normal, the width follows the settings frame again.
    window->resize(900, 426);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == 635; }));
    EXPECT_EQ(window->size(), before);
}
