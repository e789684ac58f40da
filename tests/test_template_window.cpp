// The member's templates in the window: the chooser lists the four and then theirs by name,
// the card and its outputs take the template's size, the preview shows a larger card scaled
// down, and the chooser's menu imports, renames and deletes.

#include "cardfixture.h"
#include "export.h"
#include "fakedialoghost.h"
#include "membertemplates.h"
#include "templateactions.h"
#include "templatebackground.h"
#include "templatefile.h"
#include "templatestore.h"
#include "testfiles.h"
#include "testpictures.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using ui::CardUnits;
using ui::TemplateActions;
using ui::保存名片;
using ui::初始化模版;
using ui::画名片;

using namespace card;

namespace {

void waitForImport(const TemplateActions &actions)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.importing(); }, 10000));
    QCoreApplication::processEvents();
}

QStringList chooserItems(const CardUnits &units)
{
    QStringList items;
    for (int i = 0; i < units.组合框1->count(); ++i)
        items << units.组合框1->itemText(i);
    return items;
}

const QStringList BuiltinItems = {QStringLiteral("名片模版1"), QStringLiteral("名片模版2"),
    QStringLiteral("名片模版3"), QStringLiteral("名片模版4")};

class TemplateWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid() && m_outside.isValid());
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        m_card.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
    }

    QString fileOutside(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_outside.filePath(name);
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }

    QTemporaryDir m_data;
    QTemporaryDir m_outside;
    FakeDialogHost m_host;
    CardFixture m_card;
};

TEST_F(TemplateWindow, AFreshAccountSeesTheFourAndTheFirstCardAsEver)
{
    初始化模版(m_card.units);
    EXPECT_EQ(chooserItems(m_card.units), BuiltinItems);
    const QImage fresh = m_card.shown();
    EXPECT_EQ(fresh.size(), QSize(300, 140));
    EXPECT_EQ(m_card.units.显示画板->size(), QSize(300, 140));

    // With templates of their own the four come first, then theirs by name, and the first
    // card is the same.
    ASSERT_TRUE(
        saveNewTemplate(wideTemplate("Beta"), plainPicture({550, 150}, Qt::darkBlue)).done());
    ASSERT_TRUE(
        saveNewTemplate(wideTemplate("Alpha"), plainPicture({550, 150}, Qt::darkRed)).done());
    CardFixture again;
    again.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
    初始化模版(again.units);
    EXPECT_EQ(chooserItems(again.units), (BuiltinItems + QStringList {"Alpha", "Beta"}));
    EXPECT_EQ(again.shown(), fresh);
}

TEST_F(TemplateWindow, TheCardTakesTheTemplatesSizeAndThePreviewScalesItDown)
{
    ASSERT_TRUE(
        saveNewTemplate(wideTemplate("Wide"), plainPicture({550, 150}, Qt::darkGreen)).done());
    初始化模版(m_card.units);
    m_card.units.组合框1->setCurrentIndex(4);
    画名片(m_card.units);
    // The board keeps the whole card, which is what is saved, copied and dragged out.
    const QImage card = m_card.shown();
    EXPECT_EQ(card.size(), QSize(550, 150));
    EXPECT_EQ(card.pixel(549, 149), QColor(Qt::darkGreen).rgb());
    // Shown within the frame (392 × 184), its shape kept, never enlarged.
    const QSize frame = m_card.units.画板1->clientSize();
    const QSize shown = m_card.units.显示画板->size();
    EXPECT_EQ(shown.width(), frame.width());
    EXPECT_NEAR(shown.height(), 150 * frame.width() / 550, 1);
    EXPECT_TRUE(QRect(QPoint(0, 0), frame).contains(m_card.units.显示画板->geometry()));

    // Back to a built-in template: the card at 1:1 again.
    m_card.units.组合框1->setCurrentIndex(0);
    画名片(m_card.units);
    EXPECT_EQ(m_card.units.显示画板->size(), QSize(300, 140));
    EXPECT_EQ(m_card.shown().size(), QSize(300, 140));
}

TEST_F(TemplateWindow, TheChoosersMenuImportsRenamesAndDeletes)
{
    初始化模版(m_card.units);
    TemplateActions actions(m_card.window.get(), m_card.units);
    EXPECT_TRUE(m_card.units.组合框1->actions().contains(actions.importAction()));
    EXPECT_TRUE(m_card.units.组合框1->actions().contains(actions.makeAction()));
    // The built-in templates can be neither renamed nor deleted.
    EXPECT_FALSE(actions.renameAction()->isEnabled());
    EXPECT_FALSE(actions.deleteAction()->isEnabled());

    const QByteArray good
        = writeTemplate(wideTemplate("晚霞"), plainPicture({550, 150}, Qt::darkCyan));
    // A file that is no template is refused with its reason, and nothing is kept.
    m_host.answerNextFileDialog(fileOutside("photo.png", good.left(100)));
    actions.importAction()->trigger();
    waitForImport(actions);
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().startsWith(QStringLiteral("没有导入模版：")));
    EXPECT_TRUE(QDir(templateFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(chooserItems(m_card.units), BuiltinItems);

    m_host.answerNextFileDialog(fileOutside("晚霞.png", good));
    actions.importAction()->trigger();
    waitForImport(actions);
    EXPECT_EQ(m_host.messages.size(), 1);
    EXPECT_EQ(chooserItems(m_card.units), (BuiltinItems + QStringList {"晚霞"}));
    // The imported template is chosen and drawn.
    EXPECT_EQ(m_card.units.组合框1->currentIndex(), 4);
    EXPECT_EQ(m_card.shown().size(), QSize(550, 150));
    EXPECT_TRUE(actions.renameAction()->isEnabled());

    m_host.textAnswers.push_back(QStringLiteral("暮色"));
    actions.renameAction()->trigger();
    EXPECT_EQ(chooserItems(m_card.units), (BuiltinItems + QStringList {"暮色"}));
    EXPECT_EQ(m_card.units.组合框1->currentText(), QStringLiteral("暮色"));

    // Deleting asks first: no keeps it.
    m_host.confirmAnswers.push_back(false);
    actions.deleteAction()->trigger();
    EXPECT_EQ(chooserItems(m_card.units).size(), 5);
    // The question names the template apart from its own words.
    ASSERT_FALSE(m_host.events.isEmpty());
    EXPECT_TRUE(m_host.events.last().contains(QStringLiteral("“\u2068暮色\u2069”")))
        << m_host.events.last().toStdString();
    m_host.confirmAnswers.push_back(true);
    actions.deleteAction()->trigger();
    EXPECT_EQ(chooserItems(m_card.units), BuiltinItems);
    EXPECT_EQ(m_card.units.组合框1->currentIndex(), 0);
    EXPECT_TRUE(QDir(templateFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(TemplateWindow, ATemplateDroppedOnTheChooserIsImported)
{
    初始化模版(m_card.units);
    TemplateActions actions(m_card.window.get(), m_card.units);
    const QString path = fileOutside(
        "drop.png", writeTemplate(wideTemplate("Dropped"), plainPicture({550, 150}, Qt::gray)));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_card.units.组合框1, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // It is offered first.
    m_host.confirmAnswers.push_back(true);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_card.units.组合框1, &drop);
    EXPECT_TRUE(drop.isAccepted());
    waitForImport(actions);
    EXPECT_EQ(
        m_host.events, QStringList({QStringLiteral("confirm: 导入模版“\u2068Dropped\u2069”？")}));
    EXPECT_EQ(chooserItems(m_card.units), (BuiltinItems + QStringList {"Dropped"}));
}

// Start reads the member's templates by their headers and decodes no background; a background
// is decoded when its template is first drawn, and only the last few decoded are kept.
TEST_F(TemplateWindow, BackgroundsAreDecodedWhenFirstDrawnAndOnlyAFewAreKept)
{
    初始化模版(m_card.units);
    const int count = BackgroundCacheSize + 4;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(
            saveNewTemplate(wideTemplate(QStringLiteral("模版%1").arg(i, 2, 10, QChar('0'))),
                plainPicture({550, 150}, QColor::fromHsv(i * 20, 200, 200)))
                .done());
    const int before = backgroundDecodeCount();
    初始化模版(m_card.units);
    ASSERT_EQ(chooserItems(m_card.units).size(), 4 + count);
    EXPECT_EQ(backgroundDecodeCount(), before);
    for (qsizetype i = BuiltinTemplateCount; i < qsizetype(模版表.size()); ++i)
        EXPECT_TRUE(模版表[size_t(i)].背景图片.isEmpty()) << i;

    // Each drawn once: one decode each, and the right picture.
    for (int i = 0; i < count; ++i) {
        m_card.units.组合框1->setCurrentIndex(int(BuiltinTemplateCount) + i);
        画名片(m_card.units);
        EXPECT_EQ(m_card.shown().pixel(545, 5), QColor::fromHsv(i * 20, 200, 200).rgb()) << i;
    }
    EXPECT_EQ(backgroundDecodeCount(), before + count);
    // The last one drawn is kept; the first has given way.
    画名片(m_card.units);
    EXPECT_EQ(backgroundDecodeCount(), before + count);
    m_card.units.组合框1->setCurrentIndex(int(BuiltinTemplateCount));
    画名片(m_card.units);
    EXPECT_EQ(backgroundDecodeCount(), before + count + 1);
}

// A template whose background cannot be decoded is listed (its header is good), but choosing it
// says why it cannot be used and keeps the template and card before it; saving with it refuses.
TEST_F(TemplateWindow, ATemplateWhoseBackgroundFailsIsRefusedWithItsReason)
{
    QByteArray broken = writeTemplate(wideTemplate("破损"), plainPicture({550, 150}, Qt::darkCyan));
    const qsizetype idat = broken.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // Inside the image data: the chunk's CRC no longer matches, nothing else changed.
    broken[idat + 10] = char(broken[idat + 10] ^ 0x5A);
    QDir().mkpath(templateFolder());
    QFile file(QDir(templateFolder()).filePath("broken.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();

    初始化模版(m_card.units);
    TemplateActions actions(m_card.window.get(), m_card.units);
    ASSERT_EQ(chooserItems(m_card.units), (BuiltinItems + QStringList {"破损"}));
    m_card.units.组合框1->setCurrentIndex(2);
    画名片(m_card.units);
    const QImage before = m_card.shown();

    m_card.units.组合框1->setCurrentIndex(4);
    画名片(m_card.units);
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().contains(QStringLiteral("“破损”不能使用")))
        << qPrintable(m_host.messages.front());
    EXPECT_TRUE(m_host.messages.front().contains(QStringLiteral("损坏")))
        << qPrintable(m_host.messages.front());
    EXPECT_EQ(m_card.units.组合框1->currentIndex(), 2);
    EXPECT_EQ(m_card.shown(), before);

    // Drawn or saved past the chooser, it makes no card and no file, never a black one.
    const TemplateBackground background = templateBackground(*templateAt(5));
    EXPECT_FALSE(background.usable());
    EXPECT_TRUE(background.picture.isNull());
    {
        // The card's document names it, unheard by the chooser's actions.
        QSignalBlocker quiet(&m_card.units.document);
        m_card.units.document.setTemplatePosition(5);
    }
    画名片(m_card.units);
    EXPECT_EQ(m_card.shown(), before);
    const QString target = m_outside.filePath("card.png");
    m_host.answerNextFileDialog(target);
    EXPECT_TRUE(保存名片(m_card.units).isEmpty());
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(m_host.messages.size(), 2);
    EXPECT_TRUE(m_host.messages.back().contains(QStringLiteral("没有保存")))
        << qPrintable(m_host.messages.back());
}

// Built-in names and other templates' names are refused on rename, and change nothing.
TEST_F(TemplateWindow, RenameRefusesTheNameOfABuiltInOrOfAnotherTemplate)
{
    ASSERT_TRUE(saveNewTemplate(wideTemplate("晚霞"), plainPicture({550, 150}, Qt::gray)).done());
    ASSERT_TRUE(saveNewTemplate(wideTemplate("暮色"), plainPicture({550, 150}, Qt::gray)).done());
    初始化模版(m_card.units);
    TemplateActions actions(m_card.window.get(), m_card.units);
    const int dusk = m_card.units.组合框1->findText(QStringLiteral("晚霞"));
    ASSERT_GE(dusk, 4);
    m_card.units.组合框1->setCurrentIndex(dusk);
    emit m_card.units.组合框1->activated(dusk);
    ASSERT_TRUE(actions.renameAction()->isEnabled());
    const QStringList files = QDir(templateFolder()).entryList(QDir::Files);
    for (const QString &taken : {QStringLiteral("名片模版1"), QStringLiteral("名片模版3"),
             QStringLiteral("暮色"), QStringLiteral("暮 色")}) {
        SCOPED_TRACE(taken.toStdString());
        m_host.messages.clear();
        m_host.textAnswers.push_back(taken);
        actions.renameAction()->trigger();
        if (taken == QStringLiteral("暮 色")) {
            // A name of its own is taken, and the file follows it.
            EXPECT_TRUE(m_host.messages.isEmpty());
            EXPECT_TRUE(chooserItems(m_card.units).contains(QStringLiteral("暮 色")));
            EXPECT_FALSE(chooserItems(m_card.units).contains(QStringLiteral("晚霞")));
            EXPECT_EQ(QDir(templateFolder()).entryList(QDir::Files),
                QStringList({QStringLiteral("暮 色.png"), QStringLiteral("暮色.png")}));
            continue;
        }
        ASSERT_EQ(m_host.messages.size(), 1);
        EXPECT_TRUE(m_host.messages.front().startsWith(QStringLiteral("没有改名：")));
        EXPECT_TRUE(chooserItems(m_card.units).contains(QStringLiteral("晚霞")));
        EXPECT_EQ(chooserItems(m_card.units).size(), 6);
        EXPECT_EQ(QDir(templateFolder()).entryList(QDir::Files), files);
    }
}

// 导出模版 is there for a member's template only, offers the template's file name and writes
// the same bytes; an import and an export are confirmed through the notifier.
TEST_F(TemplateWindow, ExportWritesTheTemplateWhereTheMemberChooses)
{
    初始化模版(m_card.units);
    TemplateActions actions(m_card.window.get(), m_card.units);
    QStringList notes;
    actions.setNotifier([&](const QString &text) { notes << text; });
    EXPECT_TRUE(m_card.units.组合框1->actions().contains(actions.exportAction()));
    EXPECT_FALSE(actions.exportAction()->isEnabled());

    m_host.answerNextFileDialog(fileOutside(
        "in.png", writeTemplate(wideTemplate("晚霞"), plainPicture({550, 150}, Qt::darkCyan))));
    actions.importAction()->trigger();
    waitForImport(actions);
    EXPECT_EQ(notes, QStringList({QStringLiteral("已导入模版“\u2068晚霞\u2069”")}));
    ASSERT_TRUE(actions.exportAction()->isEnabled());

    const QString destination = m_outside.filePath("给朋友.png");
    m_host.answerNextFileDialog(destination);
    actions.exportAction()->trigger();
    ASSERT_FALSE(m_host.fileRequests.empty());
    const FileDialogRequest &request = m_host.fileRequests.back();
    EXPECT_EQ(request.kind, FileDialogKind::Save);
    EXPECT_EQ(QFileInfo(request.fileName).fileName(), QStringLiteral("晚霞.png"));
    EXPECT_TRUE(m_host.messages.isEmpty());
    QFile kept(QDir(templateFolder()).filePath("晚霞.png"));
    QFile exported(destination);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly) && exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), kept.readAll());
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes.back().startsWith(QStringLiteral("已导出模版“\u2068晚霞\u2069”")));

    // A folder that is not there: told why, nothing written.
    m_host.answerNextFileDialog(m_outside.filePath("no-such-folder/x.png"));
    actions.exportAction()->trigger();
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().startsWith(QStringLiteral("没有导出模版：")));
    EXPECT_EQ(notes.size(), 2);

    // A built-in is not a member's to export.
    m_card.units.组合框1->setCurrentIndex(0);
    emit m_card.units.组合框1->activated(0);
    EXPECT_FALSE(actions.exportAction()->isEnabled());
}

} // namespace
