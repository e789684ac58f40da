// 打开名片: a card saved by the window opens again into the same fields, template and picture,
// from the dialog, the key, the menus or a drop; files that are no card of ours are avatars, as
// before.

#include "avatarframes.h"
#include "cardexport.h"
#include "cardmetadata.h"
#include "cardopener.h"
#include "composition.h"
#include "drawingboard.h"
#include "editbox.h"
#include "framingmenu.h"
#include "mainwindow.h"
#include "membertemplates.h"
#include "openedcard.h"
#include "picturedecoder.h"
#include "picturefiles.h"
#include "templatefile.h"
#include "templates.h"
#include "templatestore.h"
#include "temporarydatahome.h"
#include "testfiles.h"
#include "testpictures.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace card;

class CardReopen : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        openWindow();
        activateWindow();
    }

    void dropOn(QWidget *target, const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        settle();
    }

    // Until the file asked for is read and its card applied, reported or taken as the avatar.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->cardOpener()->busy(); }, 10000));
        QCoreApplication::processEvents();
    }

    // A picture with a different colour in each corner, so that a cut turned or shifted shows.
    QString writeQuarters(const QString &name, QColor colour)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(colour);
        QPainter painter(&picture);
        painter.fillRect(0, 0, 32, 24, Qt::yellow);
        painter.fillRect(32, 24, 32, 24, Qt::darkGreen);
        painter.end();
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    void chooseAvatar(const QString &path)
    {
        card().编辑框5->setText(path);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return card().document.shownAvatarPath() == path; }, 5000));
    }

    void setFields(const QStringList &lines)
    {
        const auto boxes = card().textLineBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(lines.at(qsizetype(i)));
    }

    QStringList fields()
    {
        QStringList lines;
        for (EditBox *box : card().textLineBoxes())
            lines << box->text();
        return lines;
    }

    void selectTemplate(int index)
    {
        card().组合框1->setCurrentIndex(index);
        emit card().组合框1->activated(index);
    }

    QImage shown() { return rgb(card().显示画板->image()); }

    // Opens the card file as the menu's command does.
    void reopen(const QString &path)
    {
        host.answerNextFileDialog(path);
        window->cardOpener()->openAction()->trigger();
        settle();
    }

    void save(const QString &path, int filterIndex)
    {
        host.answerNextFileDialog(path, filterIndex);
        QTest::mouseClick(unit<QPushButton>("按钮1"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return unit<QPushButton>("按钮1")->isEnabled(); }));
    }
};

TEST_F(CardReopen, ASavedPngOpensAgainIntoTheSameFieldsTemplateAndPixels)
{
    const QStringList lines = {QStringLiteral("苇舟"), QStringLiteral("云径论坛"),
        QStringLiteral("版主"), QStringLiteral("12345678"), QStringLiteral("𠮷 <b>粗</b> /etc/x")};
    setFields(lines);
    selectTemplate(2);
    chooseAvatar(writeQuarters("avatar.png", Qt::blue));
    const QImage before = shown();
    const QString path = dir.filePath("card.png");
    save(path, 1);
    ASSERT_EQ(rgb(QImage(path)), before);
    // The file names no path of the member's: not the avatar's, not the folder's.
    EXPECT_FALSE(readFileBytes(path).contains(QFile::encodeName(dir.path())));

    // Everything changes, and the card is opened again by its key.
    setFields({"a", "b", "c", "d", "e"});
    selectTemplate(0);
    chooseAvatar(writeQuarters("other.png", Qt::red));
    ASSERT_NE(shown(), before);
    host.answerNextFileDialog(path);
    card().编辑框1->setFocus();
    QTest::keyClick(card().编辑框1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    ASSERT_EQ(host.fileRequests.size(), 2u);
    EXPECT_EQ(host.fileRequests.back().kind, FileDialogKind::Open);
    EXPECT_TRUE(host.fileRequests.back().filter.contains("*.png"));

    EXPECT_EQ(fields(), lines);
    EXPECT_EQ(card().组合框1->currentIndex(), 2);
    EXPECT_TRUE(card().编辑框5->text().isEmpty());
    EXPECT_FALSE(card().编辑框5->placeholderText().isEmpty());
    EXPECT_TRUE(card().画板1->accessibleDescription().contains("打开的名片上的头像"));
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join('\n'));

    // Saved again, as PNG and as GIF, the card and its recipe are the same.
    const QString again = dir.filePath("again.png");
    save(again, 1);
    EXPECT_EQ(rgb(QImage(again)), before);
    EXPECT_EQ(card::metadata::readRecipe(readFileBytes(again)).recipe,
        card::metadata::readRecipe(readFileBytes(path)).recipe);
    const QString gif = dir.filePath("again.gif");
    save(gif, 3);
    const OpenedCard fromGif = openCardFile(gif);
    ASSERT_EQ(fromGif.status, OpenedCard::Status::Opened);
    EXPECT_EQ(fromGif.recipe.lines, (CardLines {lines[0], lines[1], lines[2], lines[3], lines[4]}));
    EXPECT_EQ(fromGif.recipe.templatePosition, 3);
    // The avatar of the card opened is still, whatever the empty avatar box would otherwise
    // draw (the built-in avatar moves): the GIF is the card as shown, in one frame.
    QFile gifFile(gif);
    ASSERT_TRUE(gifFile.open(QIODevice::ReadOnly));
    const AvatarFrames frames = readAvatarFrames(&gifFile, QSize(300, 140));
    EXPECT_EQ(frames.frames.size(), 1u);

    // A picture chosen again replaces the card's avatar for good: an empty box is then the
    // built-in avatar, not the opened card's.
    const QRect box(12, 32, 90, 90);
    chooseAvatar(writePicture("third.png", Qt::magenta));
    EXPECT_EQ(shown().pixel(box.center()), QColor(Qt::magenta).rgb());
    EXPECT_TRUE(card().编辑框5->placeholderText().isEmpty());
    card().编辑框5->setText(QString());
    EXPECT_NE(shown().copy(box), before.copy(box));
}

TEST_F(CardReopen, TheMenusOfferItAndItsKeyClashesWithNoOther)
{
    QAction *open = window->cardOpener()->openAction();
    EXPECT_EQ(open->text(), "打开名片…");
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+Shift+O"));
    EXPECT_TRUE(card().画板1->actions().contains(open));
    EXPECT_TRUE(window->actions().contains(open));
    EXPECT_EQ(window->contextMenuPolicy(), Qt::ActionsContextMenu);

    QSet<QKeySequence> keys;
    for (const QAction *action : window->findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts()) {
            EXPECT_FALSE(keys.contains(key)) << qPrintable(key.toString());
            keys.insert(key);
        }
    }
    EXPECT_TRUE(keys.contains(QKeySequence("Ctrl+O")));
    EXPECT_TRUE(keys.contains(QKeySequence("Ctrl+Shift+O")));

    // From the preview's menu; a cancelled dialog changes nothing.
    const QStringList before = fields();
    host.answerNextFileDialog(std::nullopt);
    open->trigger();
    EXPECT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(fields(), before);
    EXPECT_TRUE(host.messages.isEmpty());

    // A picture that is no card of ours is said to be none; a BMP, which keeps no recipe, is
    // said to be that; neither changes anything.
    const struct
    {
        const char *file;
        const char *said;
    } pictures[] = {
        {"plain.png", "不是本程序保存的名片"},
        {"card.bmp", "BMP 名片不保存制作信息，无法再打开修改；PNG 或 GIF 名片可以。"},
    };
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.file);
        host.messages.clear();
        host.answerNextFileDialog(writePicture(picture.file, Qt::green));
        open->trigger();
        settle();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages.front().contains(QString::fromUtf8(picture.said)))
            << host.messages.front().toStdString();
        EXPECT_EQ(host.messages.front().contains("不是本程序"),
            QByteArray(picture.file).endsWith(".png"));
        EXPECT_EQ(fields(), before);
        EXPECT_TRUE(card().编辑框5->text().isEmpty());
    }
}

TEST_F(CardReopen, ADroppedCardOpensAndADroppedPictureIsTheAvatarAsBefore)
{
    // A card whose template is not installed here: the first template, with a word.
    CardRecipe recipe;
    recipe.lines = {QStringLiteral("远方"), {}, QStringLiteral("访客"), {}, QStringLiteral("你好")};
    recipe.templateName = QStringLiteral("我的模版");
    recipe.templatePosition = 7;
    QImage picture(300, 140, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString foreign = dir.filePath("foreign.png");
    ASSERT_TRUE(exportCard(picture, foreign, CardFormat::Png, recipe).inPlace());
    selectTemplate(3);
    dropOn(card().编辑框2, foreign);
    EXPECT_EQ(card().组合框1->currentIndex(), 0);
    EXPECT_EQ(fields(), QStringList(recipe.lines.begin(), recipe.lines.end()));
    ASSERT_EQ(host.messages.size(), 1);
    // The card's name for its template is set apart from the program's sentence.
    EXPECT_TRUE(host.messages.front().contains(QStringLiteral("“\u2068我的模版\u2069”")))
        << host.messages.front().toStdString();
    EXPECT_TRUE(host.messages.front().contains("没有安装"));
    // The avatar is the card's own box.
    EXPECT_EQ(shown().pixel(56, 76), QColor(Qt::darkCyan).rgb());
    EXPECT_TRUE(card().编辑框5->text().isEmpty());

    // A card whose recipe is broken is reported and changes nothing.
    QByteArray broken = readFileBytes(foreign);
    const qsizetype at = broken.indexOf(QStringLiteral("远方").toUtf8());
    ASSERT_GT(at, 0);
    broken[at] = char(broken[at] ^ 0x20);
    const QString brokenPath = dir.filePath("broken.png");
    QFile out(brokenPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(broken);
    out.close();
    setFields({"1", "2", "3", "4", "5"});
    dropOn(card().画板1, brokenPath);
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_TRUE(host.messages.back().contains("损坏"));
    EXPECT_EQ(fields(), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(card().编辑框5->text().isEmpty());

    // A picture without a recipe is the avatar, as always; so is a BMP.
    for (const char *name : {"plain.png", "plain.bmp"}) {
        const QString plain = writePicture(name, Qt::blue);
        dropOn(card().画板1, plain);
        EXPECT_EQ(card().编辑框5->text(), plain);
        EXPECT_EQ(fields(), QStringList({"1", "2", "3", "4", "5"}));
        EXPECT_EQ(host.messages.size(), 2);
    }
}

// A template file dropped anywhere on the window is offered as an import, never taken as the
// avatar: no keeps everything as it was, yes imports it, chooses it and says so in the notice;
// a file with a template's chunk that fails is refused with the reason.
TEST_F(CardReopen, ATemplateDroppedAnywhereIsOfferedAsAnImport)
{
    const TemporaryDataHome data;
    模版信息 sunset = builtinLayout();
    sunset.name = QStringLiteral("晚霞");
    QImage background(300, 140, QImage::Format_RGB32);
    background.fill(Qt::darkMagenta);
    const QByteArray bytes = writeTemplate(sunset, background);
    ASSERT_FALSE(bytes.isEmpty());
    const QString path = dir.filePath("shared.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString question = QStringLiteral("confirm: 导入模版“\u2068晚霞\u2069”？");

    // Declined, from an edit box and from the preview.
    for (QWidget *target :
        {static_cast<QWidget *>(card().编辑框2), static_cast<QWidget *>(card().画板1)}) {
        host.events.clear();
        host.confirmAnswers.push_back(false);
        dropOn(target, path);
        EXPECT_EQ(host.events, QStringList({question}));
        EXPECT_TRUE(card().编辑框5->text().isEmpty());
        EXPECT_EQ(card().组合框1->count(), 4);
        EXPECT_EQ(card().编辑框2->text(), QStringLiteral("苇舟小筑"));
    }

    host.events.clear();
    host.confirmAnswers.push_back(true);
    dropOn(card().画板1, path);
    EXPECT_EQ(host.events, QStringList({question}));
    // Imported off the window's thread: chosen once it is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card().组合框1->count() == 5; }));
    EXPECT_EQ(card().组合框1->currentText(), QStringLiteral("晚霞"));
    EXPECT_TRUE(card().编辑框5->text().isEmpty());
    auto *notice = window->findChild<QLabel *>("savedNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->toolTip(), QStringLiteral("已导入模版“\u2068晚霞\u2069”"));

    // Dropped again: the name is taken, so the copy is numbered.
    host.confirmAnswers.push_back(true);
    dropOn(card().编辑框1, path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card().组合框1->count() == 6; }));
    EXPECT_EQ(card().组合框1->currentText(), QStringLiteral("晚霞 (2)"));

    // A template whose settings fail is refused with the reason, and is no avatar either.
    sunset.头像左边 = 9999;
    const QString broken = dir.filePath("broken-template.png");
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write(withTemplateSettings(bytes, sunset));
    brokenFile.close();
    host.messages.clear();
    dropOn(card().画板1, broken);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.front().startsWith(QStringLiteral("没有导入模版：")))
        << host.messages.front().toStdString();
    EXPECT_TRUE(card().编辑框5->text().isEmpty());
    EXPECT_EQ(card().组合框1->count(), 6);
}

TEST_F(CardReopen, ShrunkLinesAndAFramedAvatarOpenAsTheyWereSaved)
{
    const QStringList lines
        = {QStringLiteral("苇舟"), QStringLiteral("云径论坛"), QStringLiteral("版主"),
            QStringLiteral("12345678"), QStringLiteral("除了她 不会再爱！除了她 不会再爱！除了她")};
    setFields(lines);
    selectTemplate(1);
    chooseAvatar(writeQuarters("avatar.png", Qt::blue));
    ui::FramingMenu &menu = *window->framingMenu();
    menu.shrinkAction()->setChecked(true);
    ASSERT_TRUE(card().document.shrinkToFit());
    menu.cropAction()->trigger();
    menu.circleAction()->trigger();
    AvatarFraming framing = card().document.framing();
    framing.zoom = 2;
    framing.pan = {0.2, 0.7};
    card().document.setFraming(framing);
    const QImage before = shown();
    const QString path = dir.filePath("shrunk.png");
    save(path, 1);
    ASSERT_EQ(rgb(QImage(path)), before);
    ASSERT_TRUE(card::metadata::readRecipe(readFileBytes(path)).recipe->shrinkToFit);

    // Lines, template, shrinking and avatar change; the avatar stays cropped and round.
    setFields({"a", "b", "c", "d", "e"});
    selectTemplate(3);
    menu.shrinkAction()->setChecked(false);
    chooseAvatar(writeQuarters("other.png", Qt::red));
    ASSERT_EQ(card().document.framing().fit, AvatarFit::Crop);
    reopen(path);

    EXPECT_EQ(fields(), lines);
    EXPECT_EQ(card().组合框1->currentIndex(), 1);
    EXPECT_TRUE(card().document.shrinkToFit());
    EXPECT_TRUE(menu.shrinkAction()->isChecked());
    // The avatar cut from the card is framed already: it is not cropped or rounded again.
    EXPECT_EQ(card().document.framing(), AvatarFraming {});
    EXPECT_TRUE(menu.stretchAction()->isChecked());
    EXPECT_TRUE(menu.squareAction()->isChecked());
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join('\n'));

    // A card saved without shrinking opens with it off again.
    menu.shrinkAction()->setChecked(false);
    const QString plain = dir.filePath("plain.png");
    save(plain, 1);
    const QImage cut = shown();
    menu.shrinkAction()->setChecked(true);
    ASSERT_NE(shown(), cut);
    reopen(plain);
    EXPECT_FALSE(menu.shrinkAction()->isChecked());
    EXPECT_EQ(shown(), cut);
}

TEST_F(CardReopen, AMembersTemplateOfAnotherSizeIsFoundByNameAndOpensAsSaved)
{
    const TemporaryDataHome data;
    ASSERT_TRUE(data.isValid());
    模版信息 wide = wideTemplate(QStringLiteral("Wide"));
    const QImage background = plainPicture(wide.cardSize, Qt::darkMagenta);
    ASSERT_TRUE(saveNewTemplate(wide, background).done());
    // The window of the fixture read the templates before: it reads them again.
    ui::初始化模版(card());
    ASSERT_EQ(card().组合框1->count(), 5);
    ASSERT_EQ(card().组合框1->itemText(4), wide.name);

    const QStringList lines = {QStringLiteral("苇舟"), QStringLiteral("云径论坛"),
        QStringLiteral("版主"), QStringLiteral("12345678"), QStringLiteral("长长的签名")};
    setFields(lines);
    selectTemplate(4);
    chooseAvatar(writeQuarters("avatar.png", Qt::blue));
    const QImage before = shown();
    ASSERT_EQ(before.size(), QSize(550, 150));
    const QString path = dir.filePath("wide.png");
    save(path, 1);
    ASSERT_EQ(rgb(QImage(path)), before);

    // Another template sorts before it, so that its place in the chooser moves on by one.
    wide.name = QStringLiteral("Alpha");
    ASSERT_TRUE(saveNewTemplate(wide, background).done());
    ui::初始化模版(card());
    ASSERT_EQ(card().组合框1->itemText(5), QStringLiteral("Wide"));
    setFields({"a", "b", "c", "d", "e"});
    chooseAvatar(writeQuarters("other.png", Qt::red));
    reopen(path);

    EXPECT_EQ(card().组合框1->currentIndex(), 5);
    EXPECT_EQ(fields(), lines);
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join('\n'));
}

// Nothing read back holds the window: the opener returns at once, the file is read and decoded
// on another thread, the card arrives later, and a card asked for later wins over one still on
// its way.
TEST_F(CardReopen, TheCardIsReadOffTheWindowsThreadAndTheLastOneAskedForWins)
{
    const auto saveCard = [&](const QString &name, const QString &first) {
        CardRecipe recipe;
        recipe.lines = {first, {}, {}, {}, {}};
        recipe.templateName = QStringLiteral("名片模版2");
        recipe.templatePosition = 2;
        QImage picture(300, 140, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(exportCard(picture, path, CardFormat::Png, recipe).inPlace());
        return path;
    };
    const QString slow = saveCard("slow.png", QStringLiteral("先开的"));
    const QString fast = saveCard("fast.png", QStringLiteral("后开的"));

    QMutex lock;
    QList<QThread *> readers;
    QSemaphore release;
    ui::CardOpener &opener = *window->cardOpener();
    opener.setReader([&](const QString &path) {
        {
            QMutexLocker locked(&lock);
            readers << QThread::currentThread();
        }
        if (path == slow)
            release.acquire();
        return openCardFile(path);
    });
    setFields({"1", "2", "3", "4", "5"});
    opener.open(slow);
    // Returned with the file still being read: nothing has changed yet.
    EXPECT_TRUE(opener.busy());
    EXPECT_EQ(fields(), QStringList({"1", "2", "3", "4", "5"}));
    opener.open(fast);
    release.release();
    settle();
    EXPECT_EQ(fields(), QStringList({QStringLiteral("后开的"), "", "", "", ""}));
    EXPECT_EQ(card().组合框1->currentIndex(), 1);
    ASSERT_EQ(readers.size(), 2);
    for (QThread *reader : readers)
        EXPECT_NE(reader, QThread::currentThread());
    EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join('\n'));

    // A card whose picture is far larger than any card (4800 × 4800, a small file) is refused
    // from its header, on the reading thread, and the window's card stays.
    CardRecipe recipe;
    recipe.templateName = QStringLiteral("名片模版1");
    picturefiles::PngLayout huge;
    huge.width = huge.height = 4800;
    const QByteArray bytes = card::metadata::withRecipe(
        picturefiles::png(huge, [](int, int, int) { return 90; }), CardFormat::Png, recipe);
    ASSERT_LT(bytes.size(), 1 << 20);
    EXPECT_EQ(openCardBytes(bytes).status, OpenedCard::Status::TooLarge);
    const QString hugePath = dir.filePath("huge.png");
    QFile out(hugePath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    opener.open(hugePath);
    settle();
    ASSERT_EQ(readers.size(), 3);
    EXPECT_NE(readers.back(), QThread::currentThread());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.front().contains(QStringLiteral("比任何名片都大")))
        << qPrintable(host.messages.front());
    EXPECT_EQ(fields(), QStringList({QStringLiteral("后开的"), "", "", "", ""}));
}

// A PNG whose image data goes on inflating past its last row is read to its last row and no
// further: cut anywhere in that tail, it still gives the whole picture, as it does whole.
TEST(CardPictureBudget, TheImageDataPastTheLastRowIsNotInflated)
{
    picturefiles::PngLayout layout;
    layout.width = 300;
    layout.height = 140;
    const QByteArray plainFile = picturefiles::png(layout);
    const QImage expected = imaging::decodePicture(plainFile);
    ASSERT_FALSE(expected.isNull());
    const QByteArray tailed = picturefiles::withInflatingTail(plainFile, qint64(64) << 20);
    EXPECT_EQ(imaging::decodePicture(tailed), expected);
    // The tail's end and everything after it gone: reading on would fail on the missing bytes.
    imaging::DecodeProblem problem = imaging::DecodeProblem::None;
    EXPECT_EQ(
        imaging::decodePicture(tailed.left(tailed.size() - 2000), {}, {}, &problem), expected);
    EXPECT_EQ(problem, imaging::DecodeProblem::None);
}
