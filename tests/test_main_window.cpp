/*
 * Tests of the main window, opened in SetUp: where each unit stands, its texts and colours,
 * stacking and Tab order, how content changes redraw the card preview, file dialogs, links,
 * closing, Ctrl+C, accessibility names and resizing. Units are found by object name through unit()
 * or directly through card(), and interaction goes through QTest clicks and keys so the window's
 * own handlers run. File dialogs are never shown: host records each request in fileRequests and
 * returns the answer queued with answerNextFileDialog, so a test queues the answer before the
 * click that asks. Steps that hang on the web view or a background decode poll with
 * QTest::qWaitFor under a time limit.
 */
#include "assets.h"
#include "backgroundmusic.h"
#include "commondialog.h"
#include "drawingboard.h"
#include "editbox.h"
#include "hyperlinkbox.h"
#include "label.h"
#include "mainwindow.h"
#include "messagecapture.h"
#include "shapebox.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

class MainWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Every test starts with the window already open, and the base fixture's set-up runs
        // before it is opened.
        openWindow();
    }

    // Read from the fixture's options, so tests compare against whatever address the fixture
    // configured rather than a fixed one.
    QString authorPage() const { return options.authorPage; }

    // Counts the compositions that 编辑框1's handler starts, whichever box raised them.
    int *countCompositions()
    {
        // The lambda below holds its own copy of this shared_ptr, so the raw pointer returned at
        // the end stays valid after this local copy goes out of scope.
        auto counter = std::make_shared<int>(0);
        // The existing handler is kept and called after counting, so the card is still composed
        // and each composition adds exactly one.
        auto original = card().编辑框1->contentChangedHandler();
        card().编辑框1->setContentChangedHandler([counter, original] {
            ++*counter;
            original();
        });
        return counter.get();
    }
};

// One expected placement: a unit's object name, the name of its parent and its geometry in that
// parent's coordinates.
struct Place
{
    const char *name;
    const char *container; // nullptr: the window
    QRect geometry;
};

TEST_F(MainWindowTest, EveryUnitStandsWhereTheLayoutPutsIt)
{
    const Place places[] = {
        {"画板1", nullptr, {8, 8, 392, 410}},
        {"超文本浏览框1", nullptr, {8, 192, 392, 224}},
        {"外形框1", nullptr, {407, 8, 220, 304}},
        {"外形框2", nullptr, {408, 320, 220, 98}},
        {"超级链接框3", nullptr, {424, 280, 92, 24}},
        {"超级链接框7", nullptr, {528, 280, 85, 24}},
        {"标签2", "外形框1", {1, 1, 218, 18}},
        {"标签1", "外形框1", {4, 28, 69, 156}},
        {"编辑框1", "外形框1", {65, 24, 150, 20}},
        {"编辑框2", "外形框1", {65, 48, 150, 20}},
        {"编辑框3", "外形框1", {65, 72, 150, 20}},
        {"编辑框4", "外形框1", {65, 96, 150, 20}},
        {"编辑框6", "外形框1", {64, 119, 150, 20}},
        {"组合框1", "外形框1", {65, 143, 150, 20}},
        {"编辑框5", "外形框1", {65, 168, 150, 20}},
        {"按钮2", "外形框1", {31, 199, 88, 30}},
        {"按钮1", "外形框1", {129, 199, 86, 30}},
        {"标签3", "外形框2", {1, 1, 218, 18}},
        {"标签4", "外形框2", {4, 28, 204, 62}},
    };
    for (const Place &place : places) {
        QWidget *found = unit(place.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->geometry(), place.geometry) << place.name;
        // A null container becomes an empty QString, so a unit placed straight in the window
        // expects its parent to have no object name.
        const QString container = place.container ? QString::fromUtf8(place.container) : QString();
        EXPECT_EQ(found->parentWidget()->objectName(), container) << place.name;
        EXPECT_TRUE(found->isVisible()) << place.name;
    }
    // The size is the window's client area; the frame's top-left corner is checked separately.
    EXPECT_EQ(window->size(), QSize(635, 426));
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(50, 50));
    EXPECT_EQ(window->windowTitle(), "映笺坊——苇舟");
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->findChild<CommonDialog *>("通用对话框1"), card().通用对话框1);
}

TEST_F(MainWindowTest, UnitsCarryTheirTextsAndColours)
{
    const std::pair<const char *, const char *> texts[] = {
        {"编辑框1", "苇舟"},
        {"编辑框2", "苇舟小筑"},
        {"编辑框3", "博主"},
        {"编辑框6", "除了她 不会再爱！"},
        {"编辑框5", ""},
    };
    for (const auto &[name, text] : texts)
        EXPECT_EQ(unit<EditBox>(name)->text(), QString::fromUtf8(text)) << name;
    // The number in 编辑框4 is checked only by its shape: nine characters that parse to a positive
    // number and do not start with '0'; any non-digit would make toLongLong return 0.
    const QString qq = unit<EditBox>("编辑框4")->text();
    EXPECT_EQ(qq.size(), 9);
    EXPECT_TRUE(qq.toLongLong() > 0 && qq.at(0) != '0');
    EXPECT_EQ(unit<QPushButton>("按钮2")->text(), "选择个性头像");
    EXPECT_EQ(unit<QPushButton>("按钮1")->text(), "生成制作名片");
    EXPECT_EQ(unit<Label>("标签2")->text(), "名片设置");
    EXPECT_EQ(unit<Label>("标签3")->text(), "关于本程序");
    EXPECT_TRUE(unit<Label>("标签2")->font().bold());
    EXPECT_FALSE(unit<Label>("标签1")->font().bold());

    auto *captions = unit<Label>("标签1");
    EXPECT_EQ(captions->textColor(), QColor(128, 128, 0));
    // The captions are one label whose lines alternate with blank ones: seven captions at indices
    // 0, 2, …, 12 and six empty lines between them, 13 in all.
    const QStringList lines = captions->lines();
    ASSERT_EQ(lines.size(), 13);
    const QStringList expected = {"论坛昵称：", "论坛名称：", "论坛职位：", "联系ＱＱ：",
        "个性签名：", "名片模版：", "头像图片："};
    const char *beside[]
        = {"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框6", "组合框1", "编辑框5"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(lines.at(2 * i), expected.at(i));
        // The last caption, at index 12, has no blank line after it, so only the first six are
        // followed by one.
        if (i < 6) {
            EXPECT_TRUE(lines.at(2 * i + 1).isEmpty());
        }
        // Each caption line stands beside its box, 4 or 5 pixels below the box's top.
        const int captionTop = captions->y() + 2 * i * captions->linePitch();
        const int boxTop = unit(beside[i])->y();
        // For i = 0 the caption's top is the label's y, 28, and 编辑框1's top is 24, a difference of
        // 4.
        EXPECT_TRUE(captionTop - boxTop == 4 || captionTop - boxTop == 5) << beside[i];
    }
    EXPECT_EQ(unit<Label>("标签4")->lines().size(), 5);

    auto *author = unit<HyperlinkBox>("超级链接框3");
    EXPECT_EQ(author->caption(), "技术论坛");
    EXPECT_EQ(author->normalColor(), QColor(0, 0, 255));
    EXPECT_EQ(author->target(), authorPage());
    auto *forum = unit<HyperlinkBox>("超级链接框7");
    EXPECT_EQ(forum->caption(), "云径论坛");
    EXPECT_EQ(forum->normalColor(), QColor(255, 128, 0));
    EXPECT_EQ(forum->hoverColor(), QColor(255, 0, 0));
    EXPECT_EQ(unit<ShapeBox>("外形框1")->lineColor(), QColor(192, 192, 192));
    EXPECT_EQ(unit<ShapeBox>("外形框2")->lineColor(), QColor(192, 192, 192));
    // The board's background is compared as raw bytes against the bundled asset, not as decoded
    // pixels.
    EXPECT_EQ(unit<DrawingBoard>("画板1")->backgroundPicture(), assets::bytes("棋盘底图"));
    EXPECT_EQ(unit<QWebEngineView>("超文本浏览框1")->url(), QUrl(authorPage()));
}

TEST_F(MainWindowTest, StackingAndFocusFollowTheLayout)
{
    // A widget's index among its parent's children is its stacking position: later children are
    // drawn above earlier ones.
    auto stackIndex = [](QWidget *widget) {
        return widget->parentWidget()->children().indexOf(widget);
    };
    // Bottom first.
    const std::vector<const char *> windowOrder
        = {"外形框1", "外形框2", "画板1", "超级链接框3", "超级链接框7", "超文本浏览框1"};
    const std::vector<const char *> frameOrder = {"标签1", "标签2", "编辑框1", "编辑框2", "编辑框3",
        "编辑框4", "按钮1", "组合框1", "编辑框5", "按钮2", "编辑框6"};
    // Each name must stack below the next; pairs are only compared within one list, so within one
    // parent.
    for (const auto &order : {windowOrder, frameOrder})
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(stackIndex(unit(order[i - 1])), stackIndex(unit(order[i])))
                << order[i - 1] << " under " << order[i];
    // The links lie above the settings frame and take the click there.
    for (const char *name : {"超级链接框3", "超级链接框7"}) {
        QWidget *link = unit(name);
        // For 超级链接框3 the centre is (469, 291), inside 外形框1's rectangle from (407, 8) to (626,
        // 311), so the link must stack above the frame to be the widget found there.
        EXPECT_EQ(window->childAt(link->geometry().center()), link) << name;
    }

    QStringList chain;
    QWidget *widget = unit("编辑框1");
    // The loop advances from the last recorded widget, so seventeen named entries are collected in
    // chain order.
    for (int i = 0; i < 17; ++i, widget = widget->nextInFocusChain()) {
        // Widgets with no focus, hidden ones and unnamed ones are skipped, so only named, visible,
        // focusable units appear in the list.
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible()
            || widget->objectName().isEmpty())
            widget = widget->nextInFocusChain();
        chain << widget->objectName();
    }
    EXPECT_EQ(chain,
        QStringList({"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框6", "组合框1", "编辑框5",
            "按钮2", "按钮1", "超级链接框3", "超级链接框7", "backgroundMusicButton", "画板1",
            "cropToggle", "zoomOut", "zoomIn", "超文本浏览框1"}));
    // The links and the preview are reached with Tab for the keyboard's sake, but a click on
    // them leaves the focus where it was.
    for (const char *name : {"画板1", "超级链接框3", "超级链接框7"})
        EXPECT_EQ(unit(name)->focusPolicy(), Qt::TabFocus) << name;
    // 显示画板 and 合成画板 are boards inside the preview; neither may take the focus.
    for (const char *name : {"标签1", "外形框1", "显示画板", "合成画板"})
        EXPECT_EQ(unit(name)->focusPolicy(), Qt::NoFocus) << name;
}

TEST_F(MainWindowTest, StartUpComposesTheFirstCardCentredAboveTheWebView)
{
    EXPECT_EQ(card().组合框1->currentIndex(), 0);
    DrawingBoard *shown = card().显示画板;
    EXPECT_EQ(shown->parentWidget(), card().画板1);
    // Centred in 画板1: (392 − 300) / 2 = 46 across, and down within the 184 pixels between 画板1's
    // top at 8 and the web view's top at 192, (184 − 140) / 2 = 22.
    EXPECT_EQ(shown->geometry(), QRect(46, 22, 300, 140));
    EXPECT_TRUE(shown->isVisible());
    // Only the shown board is visible; the composing board stays hidden.
    EXPECT_TRUE(card().合成画板->isHidden());
    // The shown board draws no background and no border of its own, so the composed image is all
    // it shows.
    EXPECT_EQ(shown->backgroundPicture(), QByteArray());
    EXPECT_EQ(shown->border(), 0);
    EXPECT_FALSE(shown->image().isNull());
}

TEST_F(MainWindowTest, EveryContentChangeComposesOnce)
{
    // Each setText and each typed key must raise the count by exactly one, so a change that
    // composes twice or not at all fails with the box's name.
    int *compositions = countCompositions();
    int expected = 0;
    for (const char *name : {"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框5", "编辑框6"}) {
        auto *box = unit<EditBox>(name);
        box->setText("set");
        EXPECT_EQ(*compositions, ++expected) << name;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A);
        EXPECT_EQ(*compositions, ++expected) << name;
    }
    // The other text boxes are emptied so that the card below carries 编辑框1's line alone.
    card().编辑框1->setText("");
    card().编辑框2->setText("");
    card().编辑框3->setText("");
    card().编辑框4->setText("");
    card().编辑框6->setText("");
    card().编辑框1->setText("only");
    const QImage withOneLine = card().显示画板->image();
    card().编辑框1->setText("");
    // Clearing the one remaining line must change the picture, so an empty nickname is composed as
    // well.
    EXPECT_NE(card().显示画板->image(), withOneLine);
}

TEST_F(MainWindowTest, ChoosingATemplateInTheChooserComposesIt)
{
    const QImage first = card().显示画板->image();
    card().组合框1->setFocus();
    // With the chooser focused, Down selects the next template, index 1, and composes the card
    // with it.
    QTest::keyClick(card().组合框1, Qt::Key_Down);
    EXPECT_EQ(card().组合框1->currentIndex(), 1);
    const QImage second = card().显示画板->image();
    EXPECT_NE(second, first);
    // The card's point (200, 10) must show the second template's background picture at the same
    // point.
    EXPECT_EQ(second.pixel(200, 10),
        imaging::loadPicture(assets::bytes("模版背景2")).image().pixel(200, 10));
}

TEST_F(MainWindowTest, AChosenAvatarGoesIntoTheAvatarBoxAndShowsAtOnce)
{
    const QString path = writePicture("avatar.bmp", Qt::red, "BMP");
    host.answerNextFileDialog(path);
    QTest::mouseClick(unit<QPushButton>("按钮2"), Qt::LeftButton);
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests.back().kind, FileDialogKind::Open);
    // The filter is a run of "description|patterns|" pairs separated by '|'.
    EXPECT_TRUE(host.fileRequests.back().filter.startsWith(
        "图片文件(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif|"));
    // The dialog opens on every picture format the avatar is drawn from, not only the first
    // entry's three.
    const FileDialogRequest &request = host.fileRequests.back();
    const QStringList entries = request.filter.split('|');
    // Splitting on '|' puts pair i's description at index 2i and its patterns at 2i + 1; with
    // filterIndex 1 these are entries 2 and 3, so both must exist.
    ASSERT_LT(2 * request.filterIndex + 1, entries.size());
    EXPECT_EQ(entries.at(2 * request.filterIndex), "所有图片");
    for (const char *pattern : {"*.png", "*.webp", "*.heic", "*.JPG"})
        EXPECT_TRUE(entries.at(2 * request.filterIndex + 1).split(';').contains(pattern))
            << pattern;
    // The chosen path is written into 编辑框5 as its text.
    EXPECT_EQ(card().编辑框5->text(), path);
    // Decoded off the window's thread, the picture replaces the built-in avatar when ready.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return card().显示画板->image().pixel(56, 76) == qRgb(255, 0, 0); }, 5000));

    // Cancelling changes nothing.
    const QImage before = card().显示画板->image();
    // An empty answer stands for the user cancelling the dialog.
    host.answerNextFileDialog(std::nullopt);
    QTest::mouseClick(unit<QPushButton>("按钮2"), Qt::LeftButton);
    EXPECT_EQ(card().编辑框5->text(), path);
    EXPECT_EQ(card().显示画板->image(), before);
}

TEST_F(MainWindowTest, ATypedAvatarPathWorksOnceItNamesAFile)
{
    const QString path = writePicture("typed.jpg", Qt::blue, "JPG");
    const QImage builtin = card().显示画板->image();
    auto *box = card().编辑框5;
    box->setFocus();
    // All but the last character gives a path that names no file, so the avatar region must be
    // unchanged.
    QTest::keyClicks(box, path.left(path.size() - 1));
    EXPECT_EQ(card().显示画板->image().copy(12, 32, 90, 90), builtin.copy(12, 32, 90, 90));
    QTest::keyClicks(box, path.right(1));
    // JPEG is lossy, so the blue avatar is checked by a threshold rather than an exact colour.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return qBlue(card().显示画板->image().pixel(56, 76)) > 200; }, 5000));
}

TEST_F(MainWindowTest, SaveThenChooseLeavesTheOpenDialogWithoutTheSavesExtension)
{
    // The answer has no extension; the saved file is then expected at card.bmp, matching the save
    // request's default extension "bmp".
    host.answerNextFileDialog(dir.filePath("card"));
    QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
    const QImage saved(dir.filePath("card.bmp"), "BMP");
    EXPECT_EQ(saved.size(), QSize(300, 140));
    // Both images are compared as RGB32, so a difference of format or alpha alone does not fail
    // the test.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
        card().显示画板->image().convertToFormat(QImage::Format_RGB32));

    host.answerNextFileDialog(std::nullopt);
    QTest::mouseClick(unit<QPushButton>("按钮2"), Qt::LeftButton);
    ASSERT_EQ(host.fileRequests.size(), 2u);
    EXPECT_EQ(host.fileRequests.at(0).kind, FileDialogKind::Save);
    EXPECT_EQ(host.fileRequests.at(1).kind, FileDialogKind::Open);
    // Each showing gives its own settings: a picture is opened as it is named.
    EXPECT_EQ(host.fileRequests.at(0).defaultExtension, "bmp");
    EXPECT_EQ(host.fileRequests.at(1).defaultExtension, "");
}

TEST_F(MainWindowTest, LinksOpenTheirPages)
{
    QTest::mouseClick(unit("超级链接框3"), Qt::LeftButton);
    QTest::mouseClick(unit("超级链接框7"), Qt::LeftButton);
    // Addresses are recorded in click order: the author's page first, then the forum.
    EXPECT_EQ(
        host.openedAddresses, QList<QUrl>({QUrl(authorPage()), QUrl("http://127.0.0.1:9/forum")}));
}

TEST_F(MainWindowTest, ClosingThanksFirstThenOpensTheAuthorsPage)
{
    window->close();
    // The events must come in this order: the thanks message first, then the author's page opened.
    EXPECT_EQ(host.events,
        QStringList({"message: 感谢您的使用,谢谢您支持苇舟小筑)！", "open: " + authorPage()}));
    EXPECT_FALSE(window->isVisible());
}

// The window's Ctrl+C copies what has the focus: text selected in the web view, or the card.
TEST_F(MainWindowTest, CtrlCInTheWebViewCopiesItsSelection)
{
    auto *view = qobject_cast<QWebEngineView *>(window->webView());
    ASSERT_NE(view, nullptr);
    // Other tests' windows on the same display may take the activation away; every step below
    // makes the window active and focuses the view again until it has its effect.
    auto focusTheView = [&] {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        view->setFocus();
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == view || view->isAncestorOf(focus));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!focusTheView())
                return false;
            view->triggerPageAction(QWebEnginePage::SelectAll);
            // The short wait lets the page apply the selection before hasSelection is asked.
            QTest::qWait(50);
            return view->hasSelection();
        },
        20000));

    QClipboard *clipboard = QGuiApplication::clipboard();
    auto pressCtrlCInTheView = [&] {
        if (!focusTheView())
            return false;
        // The clipboard is emptied before each press, so text left over from an earlier attempt
        // cannot satisfy the check.
        clipboard->clear();
        // The key goes to the widget that actually has the focus, which may be a child of the
        // view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pressCtrlCInTheView() && clipboard->text() == "local page"; }, 20000))
        << clipboard->text().toStdString();
    // A copy of selected text carries no image, so the card was not copied along with it.
    EXPECT_FALSE(clipboard->mimeData()->hasImage());

    // The preview's own menu entry still means the card.
    card().画板1->actions().at(0)->trigger();
    EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32),
        card().显示画板->image().convertToFormat(QImage::Format_RGB32));

    // With nothing selected in the page, the key copies the card.
    view->triggerPageAction(QWebEnginePage::Unselect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasSelection(); }, 5000));
    // Text is put on the clipboard first, so an image there can only come from the key press
    // copying the card.
    clipboard->setText("before");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pressCtrlCInTheView() && clipboard->mimeData()->hasImage(); }, 20000));
}

namespace {

// Every interface in the window's accessibility tree, depth first; the page inside the web view
// is the web engine's to tell, and is left out.
void collectAccessible(
    QAccessibleInterface *node, const QObject *webView, std::vector<QAccessibleInterface *> &out)
{
    // A null or invalid interface is dropped together with its whole subtree.
    if (!node || !node->isValid())
        return;
    out.push_back(node);
    // The web view's own node is recorded, but nothing below it is visited.
    if (node->object() == webView)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        collectAccessible(node->child(i), webView, out);
}

} // namespace

// The settings read as they stand on the screen: each caption, then its field, row by row, the
// buttons last.
// A screen reader lists the program's windows by name: the web page's hidden drawing window
// reads as the page, never as an English "Offscreen" beside the main window.
TEST_F(MainWindowTest, NoWindowReadsInEnglish)
{
    // The application's accessible children are its top-level windows.
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    const auto englishWindows = [&] {
        QStringList names;
        for (int i = 0; i < application->childCount(); ++i) {
            const QString name = application->child(i)->text(QAccessible::Name);
            // An empty name counts as well as one made only of Latin letters and spaces, so
            // "Offscreen" is reported and "映笺坊——苇舟" is not.
            if (name.isEmpty() || name.contains(QRegularExpression("^[A-Za-z ]+$")))
                names << name;
        }
        return names;
    };
    // The page's surface is made once the web view first draws.
    QTest::qWaitFor([&] { return QGuiApplication::topLevelWindows().size() > 1; }, 5000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return englishWindows().isEmpty(); }, 5000))
        << qPrintable(englishWindows().join(", "));
}

TEST_F(MainWindowTest, TheSettingsReadInScreenOrderEachFieldAfterItsCaption)
{
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(unit("外形框1"));
    ASSERT_NE(frame, nullptr);
    QStringList read;
    for (int i = 0; i < frame->childCount(); ++i) {
        QAccessibleInterface *item = frame->child(i);
        ASSERT_NE(item, nullptr) << i;
        // Each child's index and parent must agree with the frame, so a reader walking either way
        // meets the same order.
        EXPECT_EQ(frame->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), frame) << i;
        if (!item->state().invisible)
            read << item->text(QAccessible::Name);
    }
    // Each caption, ending in a colon, is followed by its field's name without the colon; the two
    // buttons come last.
    const QStringList expected = {"名片设置", "论坛昵称：", "论坛昵称", "论坛名称：", "论坛名称",
        "论坛职位：", "论坛职位", "联系ＱＱ：", "联系ＱＱ", "个性签名：", "个性签名", "名片模版：",
        "名片模版", "头像图片：", "头像图片", "选择个性头像", "生成制作名片"};
    EXPECT_EQ(read, expected);
}

TEST_F(MainWindowTest, EveryControlHasANameAScreenReaderReads)
{
    struct Expected
    {
        const char *unit;
        const char *name;
        QAccessible::Role role;
    };
    const Expected table[] = {
        {"编辑框1", "论坛昵称", QAccessible::EditableText},
        {"编辑框2", "论坛名称", QAccessible::EditableText},
        {"编辑框3", "论坛职位", QAccessible::EditableText},
        {"编辑框4", "联系ＱＱ", QAccessible::EditableText},
        {"编辑框6", "个性签名", QAccessible::EditableText},
        {"编辑框5", "头像图片", QAccessible::EditableText},
        {"组合框1", "名片模版", QAccessible::ComboBox},
        {"画板1", "名片预览", QAccessible::Graphic},
        {"超级链接框3", "技术论坛", QAccessible::Link},
        {"超级链接框7", "云径论坛", QAccessible::Link},
        {"按钮1", "生成制作名片", QAccessible::Button},
        {"按钮2", "选择个性头像", QAccessible::Button},
        {"backgroundMusicButton", "背景音乐", QAccessible::CheckBox},
        {"外形框1", "名片设置", QAccessible::Grouping},
        {"超文本浏览框1", "作者主页", QAccessible::Client},
        {"标签3", "关于本程序", QAccessible::StaticText},
    };
    for (const Expected &expected : table) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(unit(expected.unit));
        ASSERT_NE(node, nullptr) << expected.unit;
        EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(expected.name)) << expected.unit;
        EXPECT_EQ(node->role(), expected.role) << expected.unit;
    }

    // The preview reads the card's lines; the links say where they lead and open on their
    // default action.
    QAccessibleInterface *preview = QAccessible::queryAccessibleInterface(card().画板1);
    const QString description = preview->text(QAccessible::Description);
    // "头像：内置头像" is the line read for the built-in avatar, used while no avatar file is chosen.
    for (const char *line : {"名片模版：", "论坛昵称：苇舟", "论坛名称：苇舟小筑", "论坛职位：博主",
             "联系ＱＱ：123456789", "个性签名：除了她 不会再爱！", "头像：内置头像"})
        EXPECT_TRUE(description.contains(QString::fromUtf8(line))) << line;
    // Emptying 编辑框3 must drop its whole line from the description, caption included.
    card().编辑框3->clear();
    EXPECT_FALSE(preview->text(QAccessible::Description).contains("论坛职位"));
    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(unit("超级链接框3"));
    ASSERT_NE(link->actionInterface(), nullptr);
    // The accessible press goes through the same path as a click, so the address is recorded by
    // host.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(host.openedAddresses, QList<QUrl>({QUrl(authorPage())}));

    // The window is a window named by its title, and the links tell in Chinese what they do.
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window.get());
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(root->text(QAccessible::Name), window->windowTitle());
    const std::pair<const char *, const char *> descriptions[]
        = {{"超级链接框3", "在浏览器中打开作者主页"}, {"超级链接框7", "在浏览器中打开论坛主页"}};
    for (const auto &[name, description] : descriptions) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(unit(name))->text(QAccessible::Description),
            QString::fromUtf8(description))
            << name;
    }

    // No control that takes the focus or a click is left without a name.
    std::vector<QAccessibleInterface *> nodes;
    collectAccessible(
        QAccessible::queryAccessibleInterface(window.get()), window->webView(), nodes);
    QStringList unnamed;
    for (QAccessibleInterface *node : nodes) {
        const QAccessible::State state = node->state();
        const QStringList actions
            = node->actionInterface() ? node->actionInterface()->actionNames() : QStringList();
        // A node counts as interactive if it can take the focus or offers a press or toggle
        // action.
        const bool interactive = state.focusable
            || actions.contains(QAccessibleActionInterface::pressAction())
            || actions.contains(QAccessibleActionInterface::toggleAction());
        if (state.invisible || !interactive)
            continue;
        // Names are trimmed, so a name made only of spaces counts as missing.
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString("%1 (%2, role %3)")
                           .arg(node->object() ? node->object()->objectName() : "?")
                           .arg(node->object() ? node->object()->metaObject()->className() : "")
                           .arg(int(node->role()));
    }
    EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(", "));
}

// Parameterised by the client height the window is resized to.
class ResizeTest : public MainWindowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ResizeTest, WidthIsFixedAndPanelsFollowTheHeight)
{
    // The card's place before the resize, which must not change.
    const QRect card = this->card().显示画板->geometry();
    MessageCapture messages;
    const int clientHeight = GetParam();
    // A width of 900 is asked for as well, and the window must keep 635.
    window->resize(900, clientHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == clientHeight; }));
    // Lets the layout react to the resize before the positions are read.
    QCoreApplication::processEvents();

    EXPECT_EQ(window->width(), 635);
    auto *settings = unit("外形框1");
    auto *about = unit("外形框2");
    auto *preview = unit("画板1");
    // At the layout's height of 426 this gives 320, the about panel's starting y: its 98-pixel
    // height plus an 8-pixel margin below it.
    EXPECT_EQ(about->y(), clientHeight - 106);
    // Heights are clamped at zero; at 40 the preview is 24 high and the settings frame 0, since 40
    // − 122 is negative.
    EXPECT_EQ(preview->height(), std::max(0, clientHeight - 16));
    EXPECT_EQ(settings->height(), std::max(0, clientHeight - 122));
    // The settings frame's right edge is 407 + 220 − 1 = 626, leaving 635 − 626 − 1 = 8 pixels.
    EXPECT_EQ(window->width() - settings->geometry().right() - 1, 8);
    // Below 122 the settings frame has no height left, so the 8-pixel margins are only checked
    // above it.
    if (clientHeight >= 122) {
        EXPECT_EQ(about->y() - settings->geometry().bottom() - 1, 8);
        EXPECT_EQ(clientHeight - about->geometry().bottom() - 1, 8);
        EXPECT_EQ(clientHeight - preview->geometry().bottom() - 1, 8);
    }
    // Nothing else moves, and the card is not centred again.
    EXPECT_EQ(settings->pos(), QPoint(407, 8));
    EXPECT_EQ(about->x(), 408);
    EXPECT_EQ(unit("超文本浏览框1")->geometry(), QRect(8, 192, 392, 224));
    EXPECT_EQ(unit("超级链接框3")->pos(), QPoint(424, 280));
    EXPECT_EQ(this->card().显示画板->geometry(), card);
    // A resize may raise at most two warnings.
    EXPECT_LE(messages.warnings(), 2);
}

// The layout's own height, smaller and larger ones, and heights below 122 where the panels
// collapse.
INSTANTIATE_TEST_SUITE_P(Window, ResizeTest, ::testing::Values(426, 300, 700, 110, 40, 10));

TEST_F(MainWindowTest, TypingAtStartGoesIntoTheNicknameAlsoOnceThePageHasLoaded)
{
    auto *view = qobject_cast<QWebEngineView *>(window->webView());
    ASSERT_NE(view, nullptr);
    // The page is there once its text can be read.
    bool loaded = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // toPlainText answers through its callback, so the flag is only set once the page has
            // given its text; the short wait lets that callback run.
            view->page()->toPlainText(
                [&](const QString &text) { loaded = loaded || text.contains("local page"); });
            QTest::qWait(20);
            return loaded;
        },
        20000));
    ASSERT_NO_FATAL_FAILURE(activateWindow());

    // Loading the page must not take the focus away from the nickname box.
    EXPECT_EQ(window->focusWidget(), card().编辑框1)
        << (window->focusWidget() ? qPrintable(window->focusWidget()->objectName() + " "
                + window->focusWidget()->metaObject()->className())
                                  : "none");
    // Puts the cursor at the end without selecting, so the typed keys are appended rather than
    // replacing the text.
    card().编辑框1->end(false);
    // Sent to the window as the display sends them: they go where its focus is.
    for (char key : {'a', 'b'})
        QTest::keyClick(window->windowHandle(), key);
    EXPECT_EQ(card().编辑框1->text(), "苇舟ab");
}
