#include "afterfirstpaint.h"
#include "assets.h"
#include "drawingboard.h"
#include "editbox.h"
#include "fakeaudio.h"
#include "label.h"
#include "mainwindow.h"
#include "tuneswitch.h"
#include "webenginesetup.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <thread>
#include <unistd.h>

using ui::MainWindow;
using ui::runAfterFirstPaint;
using ui::webEngineFlags;
using ui::webEngineSandboxOff;

namespace {

// The paths of the shared libraries mapped into this process.
std::set<QString> loadedLibraries()
{
    std::set<QString> paths;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0 && line.contains(".so"))
            paths.insert(QString::fromUtf8(line.mid(path)));
    }
    return paths;
}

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
                librariesAtFirstPaint = loadedLibraries();
            }
        }
        return false;
    }

    // What the start loaded up to the first card: the libraries mapped then that were not
    // before the window was made (another test may have run first in this process).
    std::set<QString> loadedForTheFirstCard() const
    {
        std::set<QString> added;
        std::set_difference(librariesAtFirstPaint.begin(), librariesAtFirstPaint.end(),
            librariesBefore.begin(), librariesBefore.end(), std::inserter(added, added.end()));
        return added;
    }

    MainWindow *window = nullptr;
    bool painted = false;
    bool webViewAtFirstPaint = true;
    bool tuneAtFirstPaint = true;
    bool cardLoaded = false;
    std::set<QString> librariesBefore = loadedLibraries();
    std::set<QString> librariesAtFirstPaint;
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
    // The web engine sets environment variables as it starts; the tune's thread, opening the
    // sound device, reads them. It may do so only once the web view stands.
    auto webViewBeforeSound = std::make_shared<std::atomic<int>>(-1);
    options.tuneOutput = [open = options.tuneOutput, webViewBeforeSound, this] {
        webViewBeforeSound->store(window && window->webView() ? 1 : 0);
        return open();
    };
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return webViewBeforeSound->load() >= 0; }));
    EXPECT_EQ(webViewBeforeSound->load(), 1);

    // Nothing the first card does not need: not the web view's module nor the web engine under
    // it, not the decoders of the rarer avatar formats, and of Qt's image plugins only the readers
    // of the card's GIF backgrounds and the preview's JPEG ground (the window icon is read without
    // one).
    for (const QString &path : recorder.loadedForTheFirstCard()) {
        const QString library = QFileInfo(path).fileName();
        EXPECT_FALSE(library.startsWith("libnamecard_web") || library.startsWith("libQt6WebEngine")
            || library.startsWith("libnamecard_pictures"))
            << path.toStdString() << " was loaded before the first card was on screen";
        if (path.contains("/imageformats/")) {
            EXPECT_TRUE(library == "libqgif.so" || library == "libqjpeg.so")
                << path.toStdString() << " was loaded before the first card was on screen";
        }
    }
}

namespace {

// A widget of one colour, to find on the screen.
class Swatch : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(200, 30, 90));
    }
};

} // namespace

TEST(AfterFirstPaint, RunsOnceWhatWasPaintedIsOnScreen)
{
    QWidget window;
    window.setGeometry(60, 60, 200, 120);
    auto *swatch = new Swatch(&window);
    swatch->setGeometry(20, 20, 80, 40);
    int runs = 0;
    QImage seen;
    runAfterFirstPaint(swatch, [&] {
        ++runs;
        const QPoint at = swatch->mapToGlobal(QPoint(0, 0));
        seen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 80, 40).toImage();
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 10'000));
    swatch->repaint();
    window.hide();
    window.show();
    QTest::qWait(100);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(seen.size(), QSize(80, 40));
    for (const QPoint point : {QPoint(0, 0), QPoint(79, 39), QPoint(40, 20)})
        EXPECT_EQ(seen.pixel(point) & 0xFFFFFF, QColor(200, 30, 90).rgb() & 0xFFFFFF)
            << point.x() << "," << point.y();
}

TEST(WindowIcon, ReadsAsQtsIcoReaderReadsIt)
{
    const QImage icon = assets::windowIcon();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    const QImage reference = QImage::fromData(assets::bytes(QStringLiteral("窗口图标")), "ICO");
    EXPECT_EQ(icon, reference.convertToFormat(QImage::Format_ARGB32));
    // The icon's ground is transparent, its middle opaque: the mask was applied.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
}

namespace {

// Sets an environment variable, or removes it, for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const char *value)
        : m_name(name)
        , m_was(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        value ? qputenv(name, value) : qunsetenv(name);
    }
    ~ScopedEnvironment() { m_wasSet ? qputenv(m_name, m_was) : qunsetenv(m_name); }

private:
    const char *m_name;
    QByteArray m_was;
    bool m_wasSet;
};

} // namespace

TEST(WebEngineSandbox, IsOffAsTheWebEngineDecidesIt)
{
    const struct
    {
        const char *disableSandbox;
        QByteArray flags;
        bool off;
    } cases[] = {
        {nullptr, "", false},
        {nullptr, "--disable-gpu", false},
        {nullptr, "--disable-gpu --no-sandbox", true},
        {nullptr, "--no-sandbox-please", false},
        {"1", "", true},
        // The web engine asks only whether the variable is there.
        {"0", "", true},
    };
    for (const auto &c : cases) {
        ScopedEnvironment environment("QTWEBENGINE_DISABLE_SANDBOX", c.disableSandbox);
        EXPECT_EQ(webEngineSandboxOff(c.flags), c.off)
            << (c.disableSandbox ? c.disableSandbox : "unset") << " / " << c.flags.constData();
    }
}

TEST(WebEngineFlags, LeaveOutTheZygotesOnlyWhereTheSandboxIsOff)
{
    const struct
    {
        QByteArray given;
        bool sandboxOff;
        int noZygoteFlags;
    } cases[] = {
        {"", false, 0},
        {"--disable-gpu", false, 0},
        {"", true, 1},
        {"--disable-gpu --disable-background-networking", true, 1},
        // The user's own say on the zygote stands.
        {"--no-zygote", true, 1},
        {"--no-zygote", false, 1},
        {"--zygote-cmd-prefix=gdb", true, 0},
    };
    for (const auto &c : cases) {
        const QByteArray flags = webEngineFlags(c.given, c.sandboxOff);
        EXPECT_EQ(flags.simplified().split(' ').count("--no-zygote"), c.noZygoteFlags)
            << c.given.constData() << " / sandbox " << (c.sandboxOff ? "off" : "on") << ": "
            << flags.constData();
        EXPECT_TRUE(flags.startsWith(c.given)) << flags.constData();
        EXPECT_FALSE(flags.contains("--no-sandbox") && !c.given.contains("--no-sandbox"))
            << "the sandbox was turned off: " << flags.constData();
    }
}

// WebRTC is kept off UDP whatever the user gave: the user's flags stay, and the policy comes
// last, where Chromium takes it over any other.
TEST(WebEngineFlags, KeepWebRtcOffUdpAfterTheUsersFlags)
{
    const QByteArray policy = "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    for (const QByteArray &given :
        {QByteArray(), QByteArray("--disable-gpu --disable-background-networking"),
            QByteArray("--force-webrtc-ip-handling-policy=default")}) {
        for (bool sandboxOff : {false, true}) {
            const QList<QByteArray> flags
                = webEngineFlags(given, sandboxOff).simplified().split(' ');
            EXPECT_EQ(flags.last(), policy) << given.constData();
            for (const QByteArray &flag : given.simplified().split(' '))
                EXPECT_TRUE(flag.isEmpty() || flags.contains(flag)) << flag.constData();
        }
    }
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

namespace {

// The command lines of the processes below this one.
QStringList childCommandLines(pid_t pid = getpid())
{
    QStringList lines;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            if (child.trimmed().isEmpty())
                continue;
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(child.trimmed()));
            if (commandLine.open(QIODevice::ReadOnly))
                lines << QString::fromUtf8(commandLine.readAll().replace('\0', ' '));
            lines << childCommandLines(pid_t(child.trimmed().toInt()));
        }
    }
    return lines;
}

} // namespace

TEST_F(StartAndTuneTest, WithoutASandboxTheWebEngineRunsWithoutZygotes)
{
    if (!webEngineSandboxOff(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")))
        GTEST_SKIP() << "the web engine's sandbox is on, and its zygotes with it";
    start();
    // A renderer started by a zygote carries the zygote's command line.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !childCommandLines().filter("--type=renderer").isEmpty(); }, 20'000))
        << childCommandLines().join('\n').toStdString();
    EXPECT_EQ(childCommandLines().filter("--type=zygote"), QStringList());
}
