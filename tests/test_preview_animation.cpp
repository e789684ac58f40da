// The preview plays the card's GIF when the avatar is animated: over the still card, which
// copying and the still formats keep taking; stopped and made again on every change; with a
// switch in the preview's menu, off when the desktop asks for less motion; and without a word to
// a screen reader for each frame.

#include "drawingboard.h"
#include "editbox.h"
#include "previewanimation.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>
#include <set>

namespace {

// What a screen reader learns of the preview: each object's name, description, role and state,
// and the shows and hides of its widgets, which it hears of as objects coming and going.
class ScreenReaderView : public QObject
{
public:
    explicit ScreenReaderView(QWidget *preview)
        : m_preview(preview)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ScreenReaderView() override { QCoreApplication::instance()->removeEventFilter(this); }

    QStringList read() const
    {
        QStringList seen;
        QList<QWidget *> widgets = m_preview->findChildren<QWidget *>();
        widgets.prepend(m_preview);
        for (QWidget *widget : widgets) {
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(widget);
            if (!access)
                continue;
            const QAccessible::State state = access->state();
            seen << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(widget->objectName(), access->text(QAccessible::Name),
                            access->text(QAccessible::Description))
                        .arg(int(access->role()))
                        .arg(int(state.invisible))
                        .arg(int(state.focusable));
        }
        return seen;
    }

    int showsAndHides = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide)
            && (watched == m_preview || m_preview->isAncestorOf(qobject_cast<QWidget *>(watched))))
            ++showsAndHides;
        return false;
    }

private:
    QWidget *m_preview;
};

class PreviewAnimationWindow : public WindowFixture
{
protected:
    void open(const char *reducedMotion)
    {
        qputenv("NAMECARD_REDUCED_MOTION", reducedMotion);
        openWindow();
        animation = window->findChild<ui::PreviewAnimation *>("previewAnimation");
        ASSERT_NE(animation, nullptr);
    }

    void TearDown() override
    {
        // Frames still being made are dropped with the window.
        if (animation) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !animation->isPreparing(); }));
        }
        WindowFixture::TearDown();
        qunsetenv("NAMECARD_REDUCED_MOTION");
    }

    bool waitUntilPlaying()
    {
        return QTest::qWaitFor([&] { return animation->isPlaying(); }, 20'000);
    }

    QImage shownAvatarBox()
    {
        const QImage shown
            = card().显示画板->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shown.copy(animation->playback().avatarBox);
    }

    ui::PreviewAnimation *animation = nullptr;
};

TEST_F(PreviewAnimationWindow, PlaysEveryFrameOverTheStillCardAndQuietly)
{
    open("0");
    const QImage still = card().显示画板->image().copy();
    ASSERT_TRUE(waitUntilPlaying());
    const card::GifPlayback &playback = animation->playback();
    ASSERT_GE(playback.boxFrames.size(), 2u);

    ScreenReaderView reader(card().画板1);
    const QStringList heard = reader.read();

    // Every frame comes round, and what shows is that frame of the GIF.
    std::set<int> seen;
    int mismatches = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int frame = animation->shownFrame();
            if (shownAvatarBox()
                != playback.boxFrames[std::size_t(frame)].convertToFormat(QImage::Format_RGB32))
                ++mismatches;
            seen.insert(frame);
            return seen.size() == playback.boxFrames.size();
        },
        20'000));
    EXPECT_EQ(mismatches, 0);
    // Nothing a screen reader hears of changes from frame to frame.
    EXPECT_EQ(reader.showsAndHides, 0);
    EXPECT_EQ(reader.read(), heard);
    // The board keeps the still card, which copying, dragging and the still formats take.
    EXPECT_EQ(card().显示画板->image(), still);

    // The view sees what a screen reader would: a new card changes the preview's description.
    card().编辑框1->setText(QStringLiteral("听风"));
    EXPECT_NE(reader.read(), heard);
}

TEST_F(PreviewAnimationWindow, AChangeStopsAndRemakesTheFrames)
{
    open("0");
    ASSERT_TRUE(waitUntilPlaying());
    const QImage before = animation->playback().firstFrame;

    EditBox *nickname = card().编辑框1;
    nickname->setFocus();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("苇"));
    QCoreApplication::sendEvent(nickname, &press);
    // At once: the still card of the change shows.
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_FALSE(window->findChild<QWidget *>("avatarAnimation")->isVisible());

    ASSERT_TRUE(waitUntilPlaying());
    EXPECT_NE(animation->playback().firstFrame, before);
}

TEST_F(PreviewAnimationWindow, TheSwitchInThePreviewsMenuStopsAndStartsIt)
{
    open("0");
    QAction *playing = animation->switchAction();
    ASSERT_TRUE(card().画板1->actions().contains(playing));
    EXPECT_TRUE(playing->isCheckable());
    EXPECT_TRUE(playing->isChecked());
    // A screen reader reads the switch by its name in the menu, with its state.
    QMenu menu;
    menu.addActions(card().画板1->actions());
    QAccessibleInterface *menuAccess = QAccessible::queryAccessibleInterface(&menu);
    QAccessibleInterface *item = menuAccess->child(int(menu.actions().indexOf(playing)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), ui::PreviewAnimation::switchText());
    EXPECT_TRUE(item->state().checked);

    ASSERT_TRUE(waitUntilPlaying());
    playing->trigger();
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_FALSE(animation->isPreparing());
    playing->trigger();
    EXPECT_TRUE(waitUntilPlaying());
}

TEST_F(PreviewAnimationWindow, StartsStoppedWhenTheDesktopAsksForLessMotion)
{
    open("1");
    EXPECT_FALSE(animation->switchAction()->isChecked());
    EXPECT_FALSE(animation->isPreparing());
    EXPECT_FALSE(animation->isPlaying());
    animation->switchAction()->trigger();
    EXPECT_TRUE(waitUntilPlaying());
}

TEST_F(PreviewAnimationWindow, AStillAvatarPlaysNothing)
{
    open("0");
    ASSERT_TRUE(waitUntilPlaying());
    const QPoint inAvatar = animation->playback().avatarBox.center();
    card().编辑框5->setText(writePicture("still.png", Qt::green));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return card().显示画板->image().pixel(inAvatar) == QColor(Qt::green).rgb(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animation->isPreparing(); }, 20'000));
    EXPECT_FALSE(animation->isPlaying());
}

} // namespace
