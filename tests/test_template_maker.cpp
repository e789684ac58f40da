// 模版制作: the template maker's controls, its preview, its mouse and key moves, sizes, the
// background picture, changing a saved template, asking before changes are thrown away, and
// what screen readers are told.

#include "cardfixture.h"
#include "cardformats.h"
#include "cardmessages.h"
#include "fakedialoghost.h"
#include "filefilters.h"
#include "picture.h"
#include "templateactions.h"
#include "templatefile.h"
#include "templatemaker.h"
#include "templatemakerpreview.h"
#include "templatestore.h"
#include "temporarydatahome.h"
#include "testpictures.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using ui::TemplateActions;
using ui::TemplateMaker;
using ui::TemplateMakerPreview;
using ui::初始化模版;

using card::avatarBoxOf;
using card::CardLines;
using card::readTemplate;
using card::saveNewTemplate;
using card::TemplateChange;
using card::templateFolder;
using card::TemplateReading;
using card::templateSettingsProblem;
using card::TextEffect;
using card::模版信息;

namespace {

// Looks through every descendant of the dialog, since findChildren searches recursively, for the
// first widget of the given type whose accessible name equals name. If none matches, it records a
// non-fatal gtest failure naming the control and returns nullptr, so the failure message says
// which control was missing.
template <typename Widget> Widget *byName(QWidget *dialog, const QString &name)
{
    for (Widget *widget : dialog->findChildren<Widget *>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    ADD_FAILURE() << "no control named " << name.toStdString();
    return nullptr;
}

// These five texts are given to every maker built in this file. TemplateEditing::SetUp gives its
// card the same five through setTexts.
const CardLines Lines = {QStringLiteral("苇舟"), QStringLiteral("苇舟小筑"), QStringLiteral("博主"),
    QStringLiteral("123456789"), QStringLiteral("除了她 不会再爱！")};

// The avatar box and the text's origin.
struct Layout
{
    // The avatar box as avatarBoxOf builds it from the template.
    QRect box;
    // The text's origin, taken from 文字左边 and 文字顶边.
    QPoint origin;
    // A defaulted comparison of box and origin, field by field, so that EXPECT_EQ can compare
    // whole layouts.
    bool operator==(const Layout &) const = default;
};

// Reads the maker's template as it stands now, so it reflects every change made through the
// controls up to this call.
Layout layoutOf(const TemplateMaker &maker)
{
    const 模版信息 &模版 = maker.currentTemplate();
    return {avatarBoxOf(模版), QPoint(模版.文字左边, 模版.文字顶边)};
}

// Lets gtest print a Layout in failure messages, for example "box 12,32 90x90 text 120,32".
std::ostream &operator<<(std::ostream &out, const Layout &layout)
{
    return out << "box " << layout.box.x() << "," << layout.box.y() << " " << layout.box.width()
               << "x" << layout.box.height() << " text " << layout.origin.x() << ","
               << layout.origin.y();
}

// Each test gets a fresh temporary data home, a fresh dialog host whose recorded messages and
// requests it reads, and a new maker with no parent.
class TemplateMakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The maker is built only after the temporary data home has been checked.
        ASSERT_TRUE(m_data.isValid());
        m_maker = std::make_unique<TemplateMaker>(nullptr, Lines, QFont());
    }

    template <typename Widget> Widget *control(const QString &name)
    {
        return byName<Widget>(m_maker.get(), name);
    }

    // Sets the width first and then the height, so the maker passes through a size of the new
    // width and the old height. A fatal failure here returns only from this helper, and the
    // calling test goes on.
    void chooseSize(QSize size)
    {
        control<QSpinBox>(QStringLiteral("名片宽度"))->setValue(size.width());
        control<QSpinBox>(QStringLiteral("名片高度"))->setValue(size.height());
        ASSERT_EQ(m_maker->previewCard().size(), size);
    }

    // Members are destroyed in reverse order, so the maker goes first and the data home last.
    TemporaryDataHome m_data;
    FakeDialogHost m_host;
    std::unique_ptr<TemplateMaker> m_maker;
};

TEST_F(TemplateMakerTest, EveryControlHasAnAccessibleName)
{
    int controls = 0;
    for (QWidget *widget : m_maker->findChildren<QWidget *>()) {
        // isVisibleTo judges visibility relative to the maker, so the check works although the
        // maker is never shown in this test.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(m_maker.get()))
            continue;
        // Skips the line edit that a spin box holds inside it, because the spin box itself carries
        // the name.
        if (qobject_cast<QLineEdit *>(widget) && qobject_cast<QSpinBox *>(widget->parent()))
            continue;
        ++controls;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }
    // Guards against a loop that checks nothing, for example if the controls were not found at
    // all.
    EXPECT_GT(controls, 15);
}

// Every control beside a caption is named by that caption, and a screen reader reads the
// control's value as its value, never as its name.
TEST_F(TemplateMakerTest, ControlsAreNamedByTheirCaptions)
{
    int captioned = 0;
    for (QLabel *label : m_maker->findChildren<QLabel *>()) {
        if (!label->buddy())
            continue;
        ++captioned;
        QString caption = label->text();
        // Captions end in a full-width colon, which is not part of the name, so "行距：" must give
        // "行距".
        caption.remove(QStringLiteral("："));
        EXPECT_EQ(label->buddy()->accessibleName(), caption);
        // Asks the accessibility layer as well, because that is what a screen reader reads, not
        // only the widget's accessibleName property.
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(label->buddy());
        ASSERT_TRUE(access);
        EXPECT_EQ(access->text(QAccessible::Name), caption);
    }
    EXPECT_GE(captioned, 18);

    // Every control that holds a value has a caption.
    for (QWidget *widget : m_maker->findChildren<QWidget *>()) {
        // Counts combo boxes, spin boxes, sliders and free-standing line edits as value-holding
        // controls. The editor inside a spin box is left out, as in the test above.
        const bool valued = qobject_cast<QComboBox *>(widget) || qobject_cast<QSpinBox *>(widget)
            || qobject_cast<QSlider *>(widget)
            || (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QSpinBox *>(widget->parent()));
        if (!valued)
            continue;
        const QList<QLabel *> labels = m_maker->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) {
            return label->buddy() == widget;
        })) << widget->accessibleName().toStdString();
    }

    // Each combo box's caption paired with the value a screen reader should report when the maker
    // first opens. The size entry matches the 300 × 140 default checked in the next test.
    const struct
    {
        const char *caption;
        const char *value;
    } combos[] = {
        {"名片尺寸", "300 × 140"},
        {"背景种类", "双色渐变"},
        {"文字效果", "无"},
        {"方向键移动", "头像框位置"},
    };
    for (const auto &combo : combos) {
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(
            control<QComboBox>(QString::fromUtf8(combo.caption)));
        ASSERT_TRUE(access);
        EXPECT_EQ(access->role(), QAccessible::ComboBox);
        EXPECT_EQ(access->text(QAccessible::Name), QString::fromUtf8(combo.caption));
        EXPECT_EQ(access->text(QAccessible::Value), QString::fromUtf8(combo.value));
    }
    QAccessibleInterface *spacing
        = QAccessible::queryAccessibleInterface(control<QSpinBox>(QStringLiteral("行距")));
    EXPECT_EQ(spacing->text(QAccessible::Name), QStringLiteral("行距"));
    // Only the start of the value is checked, so the opening line spacing of 20 passes whatever
    // text follows it in the spin box.
    EXPECT_TRUE(spacing->text(QAccessible::Value).startsWith(QStringLiteral("20")));
}

TEST_F(TemplateMakerTest, ThePreviewFollowsSizeAndStyle)
{
    EXPECT_EQ(m_maker->previewCard().size(), QSize(300, 140));
    auto *sizes = control<QComboBox>(QStringLiteral("名片尺寸"));
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->itemText(0), QStringLiteral("300 × 140"));
    // Setting the size through the spin boxes alone must also move the size combo box to the
    // matching entry.
    chooseSize({550, 150});
    EXPECT_EQ(sizes->currentText(), QStringLiteral("550 × 150"));
    chooseSize({468, 60});
    EXPECT_EQ(sizes->currentText(), QStringLiteral("468 × 60"));
    // A size as flat as 468 × 60 must still give a template that templateSettingsProblem accepts.
    EXPECT_EQ(templateSettingsProblem(m_maker->currentTemplate()), card::TemplateProblem::None);

    const QImage before = m_maker->previewCard();
    control<QSpinBox>(QStringLiteral("行距"))->setValue(30);
    EXPECT_EQ(m_maker->currentTemplate().lineSpacing, 30);
    // The preview is rendered again from the new spacing, so the image must differ from the one
    // taken at spacing 20.
    EXPECT_NE(m_maker->previewCard(), before);
}

// Sizes are placed from the template's own proportions, never from the size before: any path
// to a size gives the layout that size gives straight away.
TEST_F(TemplateMakerTest, TryingSizesLeavesNoTrace)
{
    const Layout opened = layoutOf(*m_maker);
    // Each case lists sizes tried one after another and the size finally settled on. m_maker is
    // shared across the cases, so each case starts from wherever the previous one ended.
    const struct
    {
        std::vector<QSize> tried;
        QSize last;
    } cases[] = {
        {{{468, 60}}, {550, 150}},
        {{{120, 40}, {800, 300}}, {400, 125}},
        {{{468, 60}, {550, 150}, {120, 300}}, {300, 140}},
        {{{800, 40}}, {468, 60}},
    };
    for (const auto &c : cases) {
        // A fresh maker given only the final size is the reference. Because width is set before
        // height, for 550 × 150 it goes 300 × 140, then 550 × 140, then 550 × 150.
        TemplateMaker direct(nullptr, Lines, QFont());
        byName<QSpinBox>(&direct, QStringLiteral("名片宽度"))->setValue(c.last.width());
        byName<QSpinBox>(&direct, QStringLiteral("名片高度"))->setValue(c.last.height());
        const Layout wanted = layoutOf(direct);

        for (const QSize size : c.tried)
            chooseSize(size);
        chooseSize(c.last);
        EXPECT_EQ(layoutOf(*m_maker), wanted) << c.last.width() << "x" << c.last.height();
        // The box keeps its shape and stays on the card, the text's origin too.
        const Layout now = layoutOf(*m_maker);
        // The avatar box must stay square at every size tried.
        EXPECT_EQ(now.box.width(), now.box.height());
        // QRect::contains with a rect requires the whole box to lie inside the card, and with a
        // point it tests the text origin.
        EXPECT_TRUE(QRect(QPoint(), c.last).contains(now.box));
        EXPECT_TRUE(QRect(QPoint(), c.last).contains(now.origin));
        EXPECT_EQ(templateSettingsProblem(m_maker->currentTemplate()), card::TemplateProblem::None);
    }
    chooseSize({300, 140});
    // Coming back to the opening size must give exactly the opening layout.
    EXPECT_EQ(layoutOf(*m_maker), opened);
    // Through the sizes' box as well.
    auto *sizes = control<QComboBox>(QStringLiteral("名片尺寸"));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
    // is emitted by hand to run the maker's handler.
    sizes->setCurrentIndex(2);
    emit sizes->activated(2);
    sizes->setCurrentIndex(3);
    emit sizes->activated(3);
    // This maker picks entry 3 directly, while m_maker went through entry 2 first. Equal layouts
    // show that the detour left no trace.
    TemplateMaker direct(nullptr, Lines, QFont());
    auto *directSizes = byName<QComboBox>(&direct, QStringLiteral("名片尺寸"));
    directSizes->setCurrentIndex(3);
    emit directSizes->activated(3);
    EXPECT_EQ(layoutOf(*m_maker), layoutOf(direct));
    EXPECT_EQ(m_maker->previewCard().size(), QSize(550, 150));
}

// A box placed by the member at one size is where sizes are placed from afterwards.
TEST_F(TemplateMakerTest, APlacedLayoutIsWhatSizesStartFrom)
{
    chooseSize({550, 150});
    auto *preview = m_maker->findChild<TemplateMakerPreview *>();
    // Shift with the right arrow moves the avatar box by ten to the right, which counts as a
    // placement made by the member at 550 × 150.
    preview->setKeyTarget(TemplateMakerPreview::KeyTarget::AvatarPlace);
    QTest::keyClick(preview, Qt::Key_Right, Qt::ShiftModifier);
    const Layout placed = layoutOf(*m_maker);
    chooseSize({468, 60});
    chooseSize({300, 140});
    chooseSize({550, 150});
    // The placed layout comes back after visiting two other sizes, so the member's placement is
    // what later sizes are placed from.
    EXPECT_EQ(layoutOf(*m_maker), placed);
}

// A press on the preview selects what is under it and the mode box follows; the arrows then
// move what the mode box shows, and a press moves nothing by itself.
TEST_F(TemplateMakerTest, APressSelectsWhatIsUnderItAndTheModeBoxFollows)
{
    m_maker->show();
    // The maker is shown and exposed before mouse and key events are sent to its preview.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_maker.get()));
    auto *preview = m_maker->findChild<TemplateMakerPreview *>();
    ASSERT_TRUE(preview);
    auto *mode = control<QComboBox>(QStringLiteral("方向键移动"));
    const Layout opened = layoutOf(*m_maker);

    // What one press of the right arrow then does: the box moved, the box grown, the text moved.
    struct Step
    {
        // The change in the box's top-left corner after one right arrow.
        QPoint boxMoved;
        // The change in the box's width and height.
        QPoint boxGrown;
        // The change in the text origin.
        QPoint textMoved;
    };
    // The press points are worked out from the opening layout. Earlier cases shift the text or the
    // box by one pixel to the right, which still leaves each later point inside its target.
    const struct
    {
        const char *what;
        QPoint at;
        const char *mode;
        Step right;
    } cases[] = {
        {"text", opened.origin + QPoint(12, 6), "文字起点", {{}, {}, {1, 0}}},
        {"box", opened.box.center(), "头像框位置", {{1, 0}, {}, {}}},
        {"corner", opened.box.bottomRight() - QPoint(1, 1), "头像框大小", {{}, {1, 0}, {}}},
        // Where there is nothing, nothing is selected: the arrows go on as the box says.
        {"nothing", QPoint(4, 4), "头像框大小", {{}, {1, 0}, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each time from what the member saw: the mode box on the box's size.
        mode->setCurrentIndex(mode->findText(QStringLiteral("头像框大小")));
        const Layout before = layoutOf(*m_maker);
        QTest::mouseClick(preview, Qt::LeftButton, {}, c.at);
        // A click with no movement must leave both the box and the text where they were.
        EXPECT_EQ(layoutOf(*m_maker), before);
        EXPECT_EQ(mode->currentText(), QString::fromUtf8(c.mode));
        // The click may leave focus elsewhere, so focus is put back on the preview for the arrow
        // key to reach it.
        preview->setFocus();
        QTest::keyClick(preview, Qt::Key_Right);
        const Layout moved = layoutOf(*m_maker);
        // Since the click moved nothing, "before" also serves as the layout just before the arrow
        // key.
        EXPECT_EQ(moved.box.topLeft() - before.box.topLeft(), c.right.boxMoved);
        EXPECT_EQ(QPoint(moved.box.width() - before.box.width(),
                      moved.box.height() - before.box.height()),
            c.right.boxGrown);
        EXPECT_EQ(moved.origin - before.origin, c.right.textMoved);
    }
}

TEST_F(TemplateMakerTest, DragsMoveWhatWasPressedAndStayOnTheCard)
{
    m_maker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_maker.get()));
    auto *preview = m_maker->findChild<TemplateMakerPreview *>();
    const Layout opened = layoutOf(*m_maker);

    // Pressing on the box's centre grabs the box, and the release point matches the last move, so
    // the drag ends where the pointer stopped.
    QTest::mousePress(preview, Qt::LeftButton, {}, opened.box.center());
    QTest::mouseMove(preview, opened.box.center() + QPoint(15, 5));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, opened.box.center() + QPoint(15, 5));
    EXPECT_EQ(layoutOf(*m_maker).box, opened.box.translated(15, 5));

    // Dragging the text moves its origin by as much as the pointer moved.
    const QPoint grip = opened.origin + QPoint(20, 10);
    QTest::mousePress(preview, Qt::LeftButton, {}, grip);
    QTest::mouseMove(preview, grip + QPoint(-7, 3));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, grip + QPoint(-7, 3));
    EXPECT_EQ(layoutOf(*m_maker).origin, opened.origin + QPoint(-7, 3));

    // Shift moves by ten, never past the card.
    preview->setFocus();
    preview->setKeyTarget(TemplateMakerPreview::KeyTarget::AvatarPlace);
    // Forty presses of ten would be 400 pixels on a 300-wide card. The box stops with right() at
    // 299, which QRect defines as x plus width minus 1, the card's last column.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(preview, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(layoutOf(*m_maker).box.right(), 299);
}

// The positions and sizes are told in words as they change, under the preview and in its
// description, of which screen readers are told.
TEST_F(TemplateMakerTest, PlacesAreAnnouncedAsTheyChange)
{
    auto *preview = m_maker->findChild<TemplateMakerPreview *>();
    QAccessibleInterface *previewAccess = QAccessible::queryAccessibleInterface(preview);
    // The label is found by its object name "places" rather than by an accessible name.
    QAccessibleInterface *placesAccess = QAccessible::queryAccessibleInterface(
        m_maker->findChild<QLabel *>(QStringLiteral("places")));
    ASSERT_TRUE(previewAccess && placesAccess);
    // The same sentence must appear in two places: the preview's accessible description and the
    // label's accessible name.
    const auto told = [&](const QString &said) {
        EXPECT_EQ(previewAccess->text(QAccessible::Description), said);
        EXPECT_EQ(placesAccess->text(QAccessible::Name), said);
    };
    // The opening layout at 300 × 140: the box at 12, 32 and 90 pixels square, and the text
    // starting at 120, 32.
    told(QStringLiteral("头像框 12, 32, 90 × 90；文字起点 120, 32"));
    const struct
    {
        TemplateMakerPreview::KeyTarget target;
        Qt::Key key;
        const char *said;
    } moves[] = {
        {TemplateMakerPreview::KeyTarget::AvatarPlace, Qt::Key_Right,
            "头像框 13, 32, 90 × 90；文字起点 120, 32"},
        {TemplateMakerPreview::KeyTarget::AvatarSize, Qt::Key_Down,
            "头像框 13, 32, 90 × 91；文字起点 120, 32"},
        {TemplateMakerPreview::KeyTarget::TextOrigin, Qt::Key_Up,
            "头像框 13, 32, 90 × 91；文字起点 120, 31"},
    };
    for (const auto &move : moves) {
        preview->setKeyTarget(move.target);
        QTest::keyClick(preview, move.key);
        told(QString::fromUtf8(move.said));
    }
    // This button hides the avatar, and the sentence then drops the box entirely.
    byName<QAbstractButton>(m_maker.get(), QStringLiteral("显示头像"))->click();
    told(QStringLiteral("无头像框；文字起点 120, 31"));
    // A new size places both anew, and says so.
    chooseSize({600, 280});
    // The text origin does not stay at 120, 31. It is placed again from the new 600 × 280 size.
    told(QStringLiteral("无头像框；文字起点 240, 62"));
}

TEST_F(TemplateMakerTest, SavingNeedsANameAndWritesATemplate)
{
    // With the name empty, saving fails and the host receives exactly one message, which mentions
    // the name.
    EXPECT_FALSE(m_maker->save());
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().contains(QStringLiteral("名称")));

    control<QLineEdit>(QStringLiteral("模版名称"))->setText(QStringLiteral("海风"));
    chooseSize({400, 125});
    ASSERT_TRUE(m_maker->save());
    // Reads back the file the maker reports having written and parses it with the same reader the
    // program uses. On failure, the reader's problem is printed.
    QFile file(m_maker->savedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TemplateReading reading = readTemplate(file.readAll());
    ASSERT_TRUE(reading.value) << templateProblemText(reading.problem).toStdString();
    EXPECT_EQ(reading.value->name, QStringLiteral("海风"));
    EXPECT_EQ(reading.value->cardSize, QSize(400, 125));
}

// The picture dialog opens on every format the program reads, and the chosen file's name shows
// beside the button, its full path in the tip and the description.
TEST_F(TemplateMakerTest, ThePictureDialogShowsEveryFormatAndTheChosenName)
{
    // The pictures are written to a temporary folder of their own, apart from the data home.
    QTemporaryDir outside;
    const struct
    {
        const char *name;
        // Whether the label is expected to shorten the file name to fit.
        bool elided;
    } files[] = {
        {"海.png", false},
        {"a-photo-with-a-very-long-name-taken-on-the-beach-at-dusk-0001.png", true},
    };
    for (const auto &f : files) {
        const QString path = outside.filePath(QString::fromUtf8(f.name));
        ASSERT_TRUE(plainPicture({640, 480}, Qt::darkCyan).save(path));
        // The host answers the next file dialog with this path, so clicking the button below picks
        // the picture without a real dialog appearing.
        m_host.answerNextFileDialog(path);
        byName<QAbstractButton>(m_maker.get(), QStringLiteral("背景图片"))->click();

        ASSERT_FALSE(m_host.fileRequests.empty());
        const FileDialogRequest &request = m_host.fileRequests.back();
        EXPECT_EQ(request.filter, card::formats::avatarFilter());
        const QStringList shown
            = widgets::filterPatterns(request.filter).value(request.filterIndex);
        EXPECT_EQ(request.filterIndex,
            widgets::entryIndex(
                request.filter, QString::fromUtf8(card::formats::AllPicturesEntry)));
        for (const char *pattern : {"*.png", "*.jpg", "*.gif", "*.bmp", "*.webp"})
            EXPECT_TRUE(shown.contains(QString::fromUtf8(pattern))) << pattern;

        auto *name = byName<QLabel>(m_maker.get(), QStringLiteral("背景图片文件"));
        if (f.elided) {
            EXPECT_NE(name->text(), QString::fromUtf8(f.name));
            // A shortened name must contain the elision mark rather than being simply cut off.
            EXPECT_TRUE(name->text().contains(QChar(0x2026)));
        } else {
            EXPECT_EQ(name->text(), QString::fromUtf8(f.name));
        }
        EXPECT_EQ(name->toolTip(), path);
        EXPECT_EQ(name->accessibleDescription(), path);
        EXPECT_EQ(
            control<QComboBox>(QStringLiteral("背景种类"))->currentText(), QStringLiteral("图片"));
        // The picture is one flat colour, so whatever scaling is applied, the card's centre pixel
        // at 150, 70 on the 300 × 140 card must have that colour.
        EXPECT_EQ(m_maker->background().pixel(150, 70), QColor(Qt::darkCyan).rgb());
    }
    // Neither file produced an error message.
    EXPECT_TRUE(m_host.messages.isEmpty());
}

// Esc, 取消 and the window's close button ask before changes are thrown away, and close at
// once when nothing changed (or a change was taken back).
TEST_F(TemplateMakerTest, ClosingAsksOnlyWhenSomethingChanged)
{
    const struct
    {
        const char *how;
        std::function<void(TemplateMaker &)> close;
    } ways[] = {
        {"Esc",
            [](TemplateMaker &maker) {
                QTest::keyClick(&maker, Qt::Key_Escape);
            }},
        {"取消",
            [](TemplateMaker &maker) {
                byName<QAbstractButton>(&maker, QStringLiteral("取消"))->click();
            }},
        {"close button",
            [](TemplateMaker &maker) {
                maker.close();
            }},
    };
    // Each change is paired with whether closing should ask. Setting the width to 468 and back to
    // 300 is expected to leave nothing to ask about.
    const struct
    {
        const char *change;
        std::function<void(TemplateMaker &)> make;
        bool asks;
    } changes[] = {
        {"nothing", [](TemplateMaker &) {}, false},
        {"spacing",
            [](TemplateMaker &maker) {
                byName<QSpinBox>(&maker, QStringLiteral("行距"))->setValue(26);
            },
            true},
        {"name",
            [](TemplateMaker &maker) {
                byName<QLineEdit>(&maker, QStringLiteral("模版名称"))->setText("晚霞");
            },
            true},
        {"size and back",
            [](TemplateMaker &maker) {
                byName<QSpinBox>(&maker, QStringLiteral("名片宽度"))->setValue(468);
                byName<QSpinBox>(&maker, QStringLiteral("名片宽度"))->setValue(300);
            },
            false},
    };
    for (const auto &way : ways) {
        for (const auto &change : changes) {
            SCOPED_TRACE(std::string(way.how) + " after " + change.change);
            // A new maker for each of the twelve pairs of close method and change, so no pair
            // affects another.
            TemplateMaker maker(nullptr, Lines, QFont());
            maker.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&maker));
            change.make(maker);
            // Events from showing and changing the maker are cleared, so only what closing does is
            // compared.
            m_host.events.clear();
            // Kept when the member says no.
            m_host.confirmAnswers = {false};
            way.close(maker);
            EXPECT_EQ(m_host.events,
                change.asks ? QStringList {QStringLiteral("confirm: 放弃修改？")} : QStringList {});
            EXPECT_EQ(maker.isVisible(), change.asks);
            if (!change.asks)
                continue;
            // The second attempt is answered yes. The maker then closes, and its result is
            // Rejected.
            m_host.confirmAnswers = {true};
            way.close(maker);
            EXPECT_FALSE(maker.isVisible());
            EXPECT_EQ(maker.result(), QDialog::Rejected);
        }
    }
    // None of the closings wrote a template.
    EXPECT_TRUE(QDir(templateFolder()).entryList(QDir::Files).isEmpty());
}

// Saves one template named 海风 with settings away from the defaults and a dark red background. It
// then sets up the card's units and the template actions on them.
class TemplateEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_card.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
        模版信息 模版;
        模版.name = QStringLiteral("海风");
        模版.cardSize = QSize(550, 150);
        模版.头像左边 = 20;
        模版.头像顶边 = 15;
        模版.头像宽度 = 100;
        模版.头像高度 = 120;
        模版.文字颜色 = 0x00FFFF;
        模版.文字左边 = 150;
        模版.文字顶边 = 25;
        模版.fontPixelSize = 16;
        模版.textEffect = TextEffect::Outline;
        模版.effectColor = 0x400000;
        模版.showCaptions = false;
        模版.lineSpacing = 24;
        // A copy of what is saved, so the tests can compare against it.
        m_saved = 模版;
        // The save must succeed before anything else runs. Its path is kept so the file can be
        // read back after editing.
        const TemplateChange saved = saveNewTemplate(模版, plainPicture({550, 150}, Qt::darkRed));
        ASSERT_TRUE(saved.done()) << templateChangeText(saved).toStdString();
        m_path = saved.path;
        // Runs after the save, and the tests below pick index 4 for 海风.
        初始化模版(m_card.units);
        m_actions = std::make_unique<TemplateActions>(m_card.window.get(), m_card.units);
    }

    // Gives nullopt if the file cannot be opened, and otherwise whatever readTemplate produced.
    // That can itself be empty when the content does not parse.
    std::optional<模版信息> readBack(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return readTemplate(file.readAll()).value;
    }

    TemporaryDataHome m_data;
    FakeDialogHost m_host;
    CardFixture m_card;
    std::unique_ptr<TemplateActions> m_actions;
    模版信息 m_saved;
    QString m_path;
};

TEST_F(TemplateEditing, EditingIsOfferedForTheMembersOwnOnly)
{
    EXPECT_TRUE(m_card.units.组合框1->actions().contains(m_actions->editAction()));
    EXPECT_EQ(m_actions->editAction()->text(), QStringLiteral("编辑模版…"));
    m_card.units.组合框1->setCurrentIndex(0);
    // At index 0 the action is disabled and editChosen opens nothing.
    EXPECT_FALSE(m_actions->editAction()->isEnabled());
    EXPECT_EQ(m_actions->editChosen(), nullptr);
    m_card.units.组合框1->setCurrentIndex(4);
    EXPECT_TRUE(m_actions->editAction()->isEnabled());
}

TEST_F(TemplateEditing, TheMakerOpensOnTheTemplateAndSavesOverIt)
{
    m_card.units.组合框1->setCurrentIndex(4);
    // The QPointer turns null once the maker is deleted, which lets the test see that saving
    // closed and destroyed it.
    QPointer<TemplateMaker> maker = m_actions->editChosen();
    ASSERT_TRUE(maker);
    // Every setting and the background as saved, and nothing to ask about yet.
    模版信息 shown = maker->currentTemplate();
    EXPECT_EQ(shown.name, m_saved.name);
    EXPECT_EQ(avatarBoxOf(shown), avatarBoxOf(m_saved));
    EXPECT_EQ(shown.cardSize, m_saved.cardSize);
    EXPECT_EQ(shown.文字颜色, m_saved.文字颜色);
    EXPECT_EQ(QPoint(shown.文字左边, shown.文字顶边), QPoint(150, 25));
    EXPECT_EQ(shown.fontPixelSize, 16);
    EXPECT_EQ(shown.textEffect, TextEffect::Outline);
    EXPECT_EQ(shown.effectColor, m_saved.effectColor);
    EXPECT_FALSE(shown.showCaptions);
    EXPECT_EQ(shown.lineSpacing, 24);
    // The background must be the saved picture, not a default one.
    EXPECT_EQ(maker->background(), plainPicture({550, 150}, Qt::darkRed));
    // Opening a saved template counts as no change, so closing it right away would not ask.
    EXPECT_FALSE(maker->hasChanges());
    EXPECT_EQ(byName<QSpinBox>(maker, QStringLiteral("名片宽度"))->value(), 550);
    EXPECT_EQ(byName<QSpinBox>(maker, QStringLiteral("字号"))->value(), 16);
    EXPECT_EQ(byName<QComboBox>(maker, QStringLiteral("文字效果"))->currentText(),
        QStringLiteral("描边"));
    EXPECT_EQ(byName<QLineEdit>(maker, QStringLiteral("模版名称"))->text(), QStringLiteral("海风"));

    byName<QSpinBox>(maker, QStringLiteral("行距"))->setValue(30);
    EXPECT_TRUE(maker->hasChanges());
    byName<QAbstractButton>(maker, QStringLiteral("保存"))->click();
    EXPECT_TRUE(m_host.messages.isEmpty()) << m_host.messages.join(' ').toStdString();
    // Runs pending deleteLater calls so that a maker which closed itself is actually destroyed
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(maker);

    // The same file, the one template, with the change and the background kept.
    EXPECT_EQ(QDir(templateFolder()).entryList(QDir::Files).size(), 1);
    const std::optional<模版信息> back = readBack(m_path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lineSpacing, 30);
    EXPECT_EQ(back->name, QStringLiteral("海风"));
    EXPECT_EQ(back->textEffect, TextEffect::Outline);
    // QImage comparison treats different formats as unequal, so the loaded picture is converted to
    // RGB32 before being compared.
    EXPECT_EQ(imaging::loadPicture(back->背景图片).image().convertToFormat(QImage::Format_RGB32),
        plainPicture({550, 150}, Qt::darkRed));
    // The chooser shows it chosen.
    EXPECT_EQ(m_card.units.组合框1->currentText(), QStringLiteral("海风"));
}

TEST_F(TemplateEditing, TheMakerSavesAChangedTemplateAsANewOne)
{
    m_card.units.组合框1->setCurrentIndex(4);
    QPointer<TemplateMaker> maker = m_actions->editChosen();
    ASSERT_TRUE(maker);
    // Height is set first, then width, giving 550 × 125 and then 400 × 125.
    byName<QSpinBox>(maker, QStringLiteral("名片高度"))->setValue(125);
    byName<QSpinBox>(maker, QStringLiteral("名片宽度"))->setValue(400);

    // Under the same name it is refused, and the maker stays open.
    byName<QAbstractButton>(maker, QStringLiteral("另存为新模版"))->click();
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().contains(QStringLiteral("海风")));
    EXPECT_TRUE(maker->isVisible());

    byName<QLineEdit>(maker, QStringLiteral("模版名称"))->setText(QStringLiteral("海风小"));
    byName<QAbstractButton>(maker, QStringLiteral("另存为新模版"))->click();
    // Still the one message from the refused attempt, so the second save raised none.
    EXPECT_EQ(m_host.messages.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(maker);

    EXPECT_EQ(QDir(templateFolder()).entryList(QDir::Files).size(), 2);
    // The original file keeps its old size and name, so saving as new left it untouched.
    const std::optional<模版信息> kept = readBack(m_path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->cardSize, QSize(550, 150));
    EXPECT_EQ(kept->name, QStringLiteral("海风"));
    EXPECT_EQ(m_card.units.组合框1->currentText(), QStringLiteral("海风小"));
    // The card is now drawn with the new template's 400 × 125 size.
    EXPECT_EQ(m_card.shown().size(), QSize(400, 125));
}

} // namespace
