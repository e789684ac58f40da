#include "drawingboard.h"
#include "editbox.h"
#include "fakeaudio.h"
#include "label.h"
#include "mainwindow.h"
#include "tuneswitch.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Notes what already existed when the card's board was first painted on screen.
class FirstPaintRecorder : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && window && event->type() == QEvent::Paint
            && watched->objectName() == QStringLiteral("显示画板")) {
            auto *board = static_cast<QWidget *>(watched);
            const QWindow *handle = board->window()->windowHandle();
            if (board->isVisible() && handle && handle->isExposed()) {
                painted = true;
                webViewAtFirstPaint = window->webView() != nullptr;
                tuneAtFirstPaint = window->tuneSwitch()->music() != nullptr;
                cardLoaded = window->card().组合框1->count() == 4;
            }
        }
        return false;
    }

    MainWindow *window = nullptr;
    bool painted = false;
    bool webViewAtFirstPaint = true;
    bool tuneAtFirstPaint = true;
    bool cardLoaded = false;
};

class StartAndTuneTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        options.backgroundMusic = true;
        // A sound device that takes everything at about the pace a real one would.
        auto device = std::make_shared<FakeDevice>();
        device->writeTime = std::chrono::milliseconds(20);
        device->keepSamples = false;
        options.tuneOutput = [device] {
            return std::make_unique<FakeOutput>(device);
        };
    }

    void start()
    {
        makeWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->webView() != nullptr; }, 20'000));
    }
};

} // namespace

TEST_F(StartAndTuneTest, WebViewAndTuneComeOnlyAfterTheFirstCardIsOnScreen)
{
    FirstPaintRecorder recorder;
    qApp->installEventFilter(&recorder);
    window = std::make_unique<MainWindow>(options);
    recorder.window = window.get();
    window->准备窗口();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->webView() != nullptr; }, 20'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->tuneSwitch()->music() != nullptr; }));
    qApp->removeEventFilter(&recorder);

    ASSERT_TRUE(recorder.painted);
    EXPECT_TRUE(recorder.cardLoaded);
    EXPECT_FALSE(recorder.webViewAtFirstPaint);
    EXPECT_FALSE(recorder.tuneAtFirstPaint);
}

TEST_F(StartAndTuneTest, CtrlMTurnsTheTuneOffAndOn)
{
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->tuneSwitch()->music() != nullptr; }));
    BackgroundMusic *music = window->tuneSwitch()->music();
    EXPECT_TRUE(window->tuneSwitch()->isOn());
    EXPECT_TRUE(music->isEnabled());

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Wherever the focus is: in a field of the settings frame as well.
    window->card().编辑框2->setFocus();
    QTest::keyClick(window->card().编辑框2, Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(window->tuneSwitch()->isOn());
    EXPECT_FALSE(music->isEnabled());
    EXPECT_EQ(window->card().编辑框2->text(), QStringLiteral("苇舟小筑"))
        << "the key reached the field";

    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(window->tuneSwitch()->isOn());
    EXPECT_TRUE(music->isEnabled());
}

TEST_F(StartAndTuneTest, AboutFrameMenuTurnsTheTuneOffAndOn)
{
    start();
    auto *about = window->findChild<QWidget *>(QStringLiteral("外形框2"));
    auto *details = window->findChild<Label *>(QStringLiteral("标签4"));
    ASSERT_NE(about, nullptr);
    ASSERT_NE(details, nullptr);

    for (const bool expectedAfter : {false, true}) {
        // A right click on the frame's text, which hands the menu to the frame.
        const QPoint at(20, 20);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, details->mapToGlobal(at));
        QApplication::sendEvent(details, &click);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        QAction *item = menu->actions().front();
        EXPECT_EQ(item->text(), QStringLiteral("背景音乐"));
        EXPECT_TRUE(item->isCheckable());
        EXPECT_EQ(item->isChecked(), !expectedAfter);
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        item->trigger();
        menu->close();
        EXPECT_EQ(window->tuneSwitch()->isOn(), expectedAfter);
    }
}

TEST_F(StartAndTuneTest, TurnedOffBeforeItBeganTheTuneNeverTakesTheDevice)
{
    auto device = std::make_shared<FakeDevice>();
    device->writeTime = std::chrono::milliseconds(20);
    device->keepSamples = false;
    options.tuneOutput = [device] {
        return std::make_unique<FakeOutput>(device);
    };
    auto opened = [&] {
        std::lock_guard lock(device->mutex);
        return device->opened;
    };
    window = std::make_unique<MainWindow>(options);
    window->tuneSwitch()->setOn(false);
    window->准备窗口();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->tuneSwitch()->music() != nullptr; }, 20'000));
    QTest::qWait(200);
    EXPECT_EQ(opened(), 0);
    window->tuneSwitch()->setOn(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened() == 1; }));
}
