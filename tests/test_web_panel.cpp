#include "addresses.h"
#include "cardunits.h"
#include "fakedialoghost.h"
#include "hyperlinkbox.h"
#include "mainwindow.h"
#include "messagecapture.h"
#include "webpanel.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace {

// Texts of Chromium's own error pages, in English and in Chinese.
const char *const browserErrors[] = {"ERR_", "can’t be reached", "can't be reached", "No internet",
    "refused to connect", "无法访问", "未连接到互联网", "拒绝了我们的连接请求"};

// Follows one page's loads: every address that finished, and whether it loaded.
struct LoadLog
{
    explicit LoadLog(QWebEnginePage *page)
    {
        QObject::connect(page, &QWebEnginePage::loadingChanged, page,
            [this](const QWebEngineLoadingInfo &loading) {
                if (loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                    succeeded << loading.url();
                else if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                    failed << loading.url();
            });
    }
    QList<QUrl> succeeded;
    QList<QUrl> failed;
};

bool samePage(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

// Waits until the panel has loaded this page (fragments aside).
bool waitForPage(QWebEngineView &view, const LoadLog &log, const QUrl &page)
{
    return QTest::qWaitFor(
        [&] {
            return !log.succeeded.isEmpty() && samePage(log.succeeded.last(), page)
                && samePage(view.url(), page);
        },
        60000);
}

QString pageText(QWebEngineView &view)
{
    QString text;
    bool done = false;
    view.page()->toPlainText([&](const QString &plain) {
        text = plain;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
    return text;
}

// Waits until the whole of the page, down to this text, is there.
bool showsText(QWebEngineView &view, const char *text)
{
    return QTest::qWaitFor([&] { return pageText(view).contains(QString::fromUtf8(text)); }, 60000);
}

void expectNoBrowserError(const QString &text)
{
    for (const char *error : browserErrors)
        EXPECT_FALSE(text.contains(QString::fromUtf8(error)))
            << error << " in " << text.toStdString();
}

QUrl writePage(const QTemporaryDir &dir, const QString &name, const QByteArray &html)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(html);
    return QUrl::fromLocalFile(file.fileName());
}

// A web server on loopback that accepts every connection and closes it without an answer.
struct SilentServer
{
    SilentServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->close();
                socket->deleteLater();
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    }
    QTcpServer server;
};

class WebPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFileInfo(builtIn.toLocalFile()).isFile()) << builtIn.toString().toStdString();
        frame.resize(392, 224);
        frame.show();
        frame.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&frame));
    }

    std::unique_ptr<WebPanel> makePanel(const QUrl &start, const QUrl &fallback)
    {
        auto panel = std::make_unique<WebPanel>(&frame, start, fallback);
        panel->setGeometry(0, 0, 392, 224);
        panel->show();
        return panel;
    }

    // The built-in page's text as the panel shows it when it opens the page itself.
    QString builtInText()
    {
        auto panel = makePanel(builtIn, builtIn);
        LoadLog log(panel->page());
        EXPECT_TRUE(waitForPage(*panel, log, builtIn));
        return pageText(*panel);
    }

    QTemporaryDir dir;
    QWidget frame;
    const QUrl builtIn = addresses::builtInPage();
};

} // namespace

TEST_F(WebPanelTest, TheBuiltInPageShipsBesideTheProgramAndSaysWhatTheProgramDoes)
{
    QFile page(builtIn.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The forum link's section, and the pictures the page shows next to it.
    EXPECT_TRUE(html.contains(QStringLiteral("id=\"forums\"")));
    const QString folder = QFileInfo(page).absolutePath();
    for (const char *picture :
        {"模版背景1.gif", "模版背景2.gif", "模版背景3.gif", "模版背景4.gif", "style.css"}) {
        EXPECT_TRUE(html.contains(QString::fromUtf8(picture))) << picture;
        EXPECT_TRUE(QFileInfo(folder + '/' + QString::fromUtf8(picture)).isFile()) << picture;
    }
    // Nothing that would reach out to the network.
    for (const char *outside : {"http://", "//cdn", "<script", "@import"})
        EXPECT_FALSE(html.contains(QString::fromUtf8(outside))) << outside;

    const QString text = builtInText();
    for (const char *heading : {"映笺坊", "制作一张名片", "放到论坛帖子下面", "四种模版", "论坛"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_TRUE(text.contains(QStringLiteral("[img]"))) << "BBCode form";
    EXPECT_TRUE(text.contains(QStringLiteral("<img src="))) << "HTML form";
    expectNoBrowserError(text);
}

TEST_F(WebPanelTest, APageThatCannotLoadGivesWayToTheBuiltInPage)
{
    SilentServer silent;
    const QUrl unreachable[] = {
        QUrl("http://127.0.0.1:9/"),
        QUrl("http://127.0.0.1:9/author/index.html?from=namecard#about"),
        QUrl("https://localhost:9/"),
        silent.url(),
        QUrl::fromLocalFile(dir.filePath("missing.html")),
    };
    auto panel = makePanel(builtIn, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, builtIn));
    const QString expected = pageText(*panel);
    for (const QUrl &start : unreachable) {
        SCOPED_TRACE(start.toString().toStdString());
        log.succeeded.clear();
        log.failed.clear();
        panel->setUrl(start);
        ASSERT_TRUE(waitForPage(*panel, log, builtIn));
        EXPECT_EQ(log.failed, QList<QUrl>({start}));
        const QString text = pageText(*panel);
        EXPECT_EQ(text, expected);
        expectNoBrowserError(text);
    }
}

TEST_F(WebPanelTest, APageThatLoadsStays)
{
    const QUrl page = writePage(dir, "author.html", "<html><body>local page</body></html>");
    auto panel = makePanel(page, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, page));
    EXPECT_EQ(pageText(*panel), "local page");
    EXPECT_TRUE(log.failed.isEmpty());
}

TEST_F(WebPanelTest, AMissingBuiltInPageSaysSoOnceAndShowsANote)
{
    MessageCapture messages;
    const QUrl missing = QUrl::fromLocalFile(dir.filePath("page/index.html"));
    auto panel = makePanel(QUrl("http://127.0.0.1:9/"), missing);
    ASSERT_TRUE(showsText(*panel, "作者页面暂时无法打开"));
    // No further loads follow.
    QTest::qWait(300);
    EXPECT_TRUE(pageText(*panel).contains(QStringLiteral("作者页面暂时无法打开")));
    const QStringList warnings
        = messages.messages().filter(QStringLiteral("cannot open the built-in author page"));
    ASSERT_EQ(warnings.size(), 1) << messages.messages().join('\n').toStdString();
    EXPECT_TRUE(warnings.first().contains(dir.filePath("page/index.html")));
}

TEST_F(WebPanelTest, ScriptMessagesAreDropped)
{
    MessageCapture messages;
    const QUrl page = writePage(dir, "chatty.html",
        "<html><body>chatty<script>console.log('hello'); console.warn('careful');"
        "console.error('boom'); document.title = 'ran';</script></body></html>");
    auto panel = makePanel(page, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->title() == "ran"; }, 30000));
    QTest::qWait(200);
    EXPECT_TRUE(messages.messages().filter(QRegularExpression("^js\\|")).isEmpty())
        << messages.messages().join('\n').toStdString();
}

TEST_F(WebPanelTest, TheContextMenuOffersBackForwardReloadAndCopyInChinese)
{
    const QUrl first
        = writePage(dir, "first.html", "<html><body><p>第一页 first page</p></body></html>");
    const QUrl second = writePage(dir, "second.html", "<html><body><p>第二页</p></body></html>");
    auto panel = makePanel(first, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, first));
    panel->setUrl(second);
    ASSERT_TRUE(waitForPage(*panel, log, second));

    // A real right click on the page opens our menu, not the browser's.
    // Sent to the window, as a real click is, so that it reaches the page's surface.
    QWidget *surface = panel->focusProxy() ? panel->focusProxy() : panel.get();
    QMenu *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!menu) {
                const QPoint at = surface->mapTo(&frame, QPoint(100, 100));
                QTest::mouseMove(frame.windowHandle(), at);
                QTest::mouseClick(frame.windowHandle(), Qt::RightButton, {}, at);
            }
            for (QMenu *open : panel->findChildren<QMenu *>())
                if (open->isVisible())
                    menu = open;
            return menu != nullptr;
        },
        30000));
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, QStringList({"后退", "前进", "重新加载", "复制"}));
    const QList<QAction *> actions = menu->actions();
    auto action = [&](const char *text) {
        for (QAction *candidate : actions)
            if (candidate->text() == QString::fromUtf8(text))
                return candidate;
        return static_cast<QAction *>(nullptr);
    };
    EXPECT_TRUE(action("后退")->isEnabled());
    EXPECT_FALSE(action("前进")->isEnabled());
    EXPECT_FALSE(action("复制")->isEnabled()) << "nothing is selected";
    menu->close();

    action("后退")->trigger();
    ASSERT_TRUE(waitForPage(*panel, log, first));

    // With a selection, 复制 copies it.
    QApplication::clipboard()->clear();
    panel->pageAction(QWebEnginePage::SelectAll)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->hasSelection(); }, 30000));
    std::unique_ptr<QMenu> selectionMenu(panel->createContextMenu());
    QAction *copy = selectionMenu->actions().last();
    EXPECT_EQ(copy->text(), "复制");
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QApplication::clipboard()->text().contains(QStringLiteral("第一页")); },
        30000));
}

class UnconfiguredWindowTest : public WindowFixture
{
protected:
    void open(const QString &authorPage)
    {
        options.authorPage = authorPage;
        options.forumPage.clear();
        openWindow();
    }

    // The window's own panel, which comes from the web view's module.
    QWebEngineView &webView() { return *qobject_cast<QWebEngineView *>(window->webView()); }

    const QUrl builtIn = addresses::builtInPage();
};

TEST_F(UnconfiguredWindowTest, TheBuiltInPageStandsInForEveryAddress)
{
    open(QString());
    QWebEngineView &panel = webView();
    EXPECT_EQ(panel.property("fallbackPage").toUrl(), builtIn);
    ASSERT_TRUE(showsText(panel, "四种模版"));
    EXPECT_EQ(panel.url(), builtIn);

    QTest::mouseClick(window->findChild<HyperlinkBox *>("超级链接框3"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<HyperlinkBox *>("超级链接框7"), Qt::LeftButton);
    window->close();
    QUrl forums = builtIn;
    forums.setFragment("forums");
    ASSERT_EQ(host.openedAddresses, QList<QUrl>({builtIn, forums, builtIn}));
    // The farewell page opens in the browser as a file that is there.
    EXPECT_TRUE(host.openedAddresses.last().isLocalFile());
    EXPECT_TRUE(QFileInfo(host.openedAddresses.last().toLocalFile()).isFile());
    EXPECT_EQ(host.events.first(), "open: " + builtIn.toString());
}

TEST_F(UnconfiguredWindowTest, AConfiguredPageThatCannotLoadShowsTheBuiltInPage)
{
    open("http://127.0.0.1:9/author");
    QWebEngineView &panel = webView();
    ASSERT_TRUE(showsText(panel, "放到论坛帖子下面"));
    EXPECT_EQ(panel.url(), builtIn);
    const QString text = pageText(panel);
    expectNoBrowserError(text);
    // The links and the farewell still name the configured page.
    EXPECT_EQ(
        window->findChild<HyperlinkBox *>("超级链接框3")->target(), "http://127.0.0.1:9/author");
    window->close();
    EXPECT_EQ(host.openedAddresses, QList<QUrl>({QUrl("http://127.0.0.1:9/author")}));
}

// A normal start of the real program, on the display the tests use and with a sound server of
// its own, leaves the terminal empty.
TEST(QuietStart, ANormalRunPrintsNothing)
{
    if (!addresses::configuredAuthorPage().isEmpty() || !addresses::configuredForumPage().isEmpty())
        GTEST_SKIP() << "the program would open the configured web addresses";

    QTemporaryDir runtimeDir;
    ASSERT_TRUE(runtimeDir.isValid());
    QFile::setPermissions(
        runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What a desktop session gives a program, and none of the test run's own settings.
    environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    for (const char *setting : {"QTWEBENGINE_CHROMIUM_FLAGS", "QT_LOGGING_RULES", "QT_LOGGING_CONF",
             "QT_MESSAGE_PATTERN", "QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "PULSE_SERVER"})
        environment.remove(setting);

    QProcess sound;
    sound.setProcessEnvironment(environment);
    sound.start("pulseaudio",
        {"-n", "--daemonize=no", "--exit-idle-time=-1", "-L", "module-null-sink", "-L",
            "module-native-protocol-unix auth-anonymous=1", "-L", "module-always-sink"});
    ASSERT_TRUE(sound.waitForStarted()) << "pulseaudio is needed as the program's sound card";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(runtimeDir.filePath("pulse/native")); }, 30000))
        << sound.readAllStandardError().toStdString();

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(NAMECARD_PROGRAM, QStringList());
    ASSERT_TRUE(program.waitForStarted());
    // Long enough for the window, the web view with its page and the tune to start.
    static_cast<void>(QTest::qWaitFor([&] { return program.state() != QProcess::Running; }, 8000));
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    sound.terminate();
    sound.waitForFinished(5000);

    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    // As root the sandbox must be off, and Qt says so; a user's run has no such line.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        errors.remove(QStringLiteral("Sandboxing disabled by user.\n"));
    EXPECT_EQ(errors.toStdString(), "");
}
