#include "addresses.h"
#include "buildpaths.h"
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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>
#include <unistd.h>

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

// What an expression gives in the page, evaluated in a world of the test's own (the page's own
// scripts do not run).
QString evaluated(QWebEngineView &view, const QString &expression)
{
    QString result;
    bool done = false;
    view.page()->runJavaScript(
        expression, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
            result = value.toString();
            done = true;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000)) << expression.toStdString();
    return result;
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
        auto panel = std::make_unique<WebPanel>(&frame, start, fallback, [](const QUrl &address) {
            return widgets::openWebAddress(address.toString(QUrl::FullyEncoded));
        });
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

    // Clicks the middle of the panel, as the user does: sent to the window, so that it reaches
    // the page's surface.
    void clickPanel(WebPanel &panel)
    {
        QWidget *surface = panel.focusProxy() ? panel.focusProxy() : &panel;
        const QPoint at = surface->mapTo(&frame, QPoint(100, 100));
        // As a hand does, the mouse rests on the link before it clicks.
        bool hovered = false;
        const QMetaObject::Connection hover = QObject::connect(panel.page(),
            &QWebEnginePage::linkHovered, &panel, [&](const QString &) { hovered = true; });
        QTest::mouseMove(frame.windowHandle(), at + QPoint(5, 5));
        QTest::mouseMove(frame.windowHandle(), at);
        static_cast<void>(QTest::qWaitFor([&] { return hovered; }, 2000));
        QObject::disconnect(hover);
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, at);
    }

    FakeDialogHost host;
    QTemporaryDir dir;
    QWidget frame;
    const QUrl builtIn = ui::addresses::builtInPage();
};

// A web server on loopback that answers every request with a small page and notes its path.
struct RecordingServer
{
    RecordingServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QList<QByteArray> request = socket->readLine().split(' ');
                    const QByteArray path = request.value(1);
                    paths << QString::fromLatin1(path);
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                  "Cache-Control: no-store\r\n\r\n");
                    socket->write(
                        pages.value(QString::fromLatin1(path), "<html><body>served</body></html>"));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path = "/") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    QTcpServer server;
    QMap<QString, QByteArray> pages;
    QStringList paths;
    int connections = 0;
};

// A page that is one link, over the whole of it.
QByteArray linkPage(const QString &target, const char *extra = "")
{
    return QStringLiteral("<html><body style=\"margin:0\"><a href=\"%1\" %2 style=\"display:block;"
                          "position:fixed;left:0;top:0;width:100%;height:100%\">link</a>"
                          "</body></html>")
        .arg(target, QString::fromUtf8(extra))
        .toUtf8();
}

// The UDP sockets that this process and the web engine's processes under it hold, each as its
// inode and local address (hexadecimal, as the kernel lists it).
QSet<QByteArray> udpSocketsOfProcessTree()
{
    QMap<QByteArray, QByteArray> udp;
    for (const char *table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() > 9)
                udp.insert("socket:[" + fields[9] + "]", fields[1]);
        }
    }
    QSet<QByteArray> held;
    QList<QByteArray> processes {QByteArray::number(QCoreApplication::applicationPid())};
    for (qsizetype i = 0; i < processes.size(); ++i) {
        const QString process = QStringLiteral("/proc/") + QString::fromLatin1(processes[i]);
        for (const QString &task :
            QDir(process + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(process + "/task/" + task + "/children");
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray &child : children.readAll().simplified().split(' '))
                    if (!child.isEmpty() && !processes.contains(child))
                        processes << child;
        }
        const QString fds = process + "/fd/";
        for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
            char target[64] = {};
            const ssize_t size
                = ::readlink(QFile::encodeName(fds + fd).constData(), target, sizeof target - 1);
            const QByteArray link(target, size > 0 ? size : 0);
            if (udp.contains(link))
                held << link + ' ' + udp.value(link);
        }
    }
    return held;
}

// How often, in this network namespace, a socket found no route to where it was sent or connected
// (IPv4 and IPv6 together). Where loopback is the only network, every try to reach a host
// elsewhere counts here, even one that sends nothing.
qint64 attemptsWithoutRoute()
{
    qint64 count = 0;
    QFile ip4(QStringLiteral("/proc/net/snmp"));
    if (ip4.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> names = ip4.readLine().simplified().split(' ');
        const QList<QByteArray> values = ip4.readLine().simplified().split(' ');
        count += values.value(names.indexOf("OutNoRoutes")).toLongLong();
    }
    QFile ip6(QStringLiteral("/proc/net/snmp6"));
    if (ip6.open(QIODevice::ReadOnly))
        while (!ip6.atEnd()) {
            const QList<QByteArray> line = ip6.readLine().simplified().split(' ');
            if (line.value(0) == "Ip6OutNoRoutes")
                count += line.value(1).toLongLong();
        }
    return count;
}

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

// No script of a page runs: not its own, not an event handler, and nothing of it is printed.
TEST_F(WebPanelTest, APagesScriptsNeverRun)
{
    MessageCapture messages;
    const QUrl page = writePage(dir, "chatty.html",
        "<html><head><title>still</title></head><body>chatty<script>console.log('hello');"
        "console.warn('careful'); console.error('boom'); document.title = 'ran';</script>"
        "<img src=\"missing.png\" onerror=\"document.title = 'handler ran'\">"
        "<noscript>scripts are off</noscript></body></html>");
    auto panel = makePanel(page, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, page));
    // What a page shows when its scripts cannot run.
    ASSERT_TRUE(showsText(*panel, "scripts are off"));
    QTest::qWait(500);
    EXPECT_EQ(panel->title(), "still");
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

    const QUrl builtIn = ui::addresses::builtInPage();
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

// The window's own panel, from its module, hands a clicked link elsewhere to the browser
// through the window's dialog host.
TEST_F(UnconfiguredWindowTest, AClickedLinkElsewhereOpensInTheBrowser)
{
    RecordingServer home, elsewhere;
    home.pages["/"] = linkPage(elsewhere.url("/clicked"));
    open(home.url("/"));
    QWebEngineView &panel = webView();
    ASSERT_TRUE(showsText(panel, "link"));
    host.openedAddresses.clear();
    QWidget *surface = panel.focusProxy() ? panel.focusProxy() : &panel;
    const QPoint at = surface->mapTo(window.get(), QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseMove(window->windowHandle(), at);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            return QTest::qWaitFor([&] { return !host.openedAddresses.isEmpty(); }, 2000);
        },
        30000));
    EXPECT_EQ(host.openedAddresses, QList<QUrl>({QUrl(elsewhere.url("/clicked"))}));
    EXPECT_EQ(elsewhere.connections, 0);
    EXPECT_EQ(panel.url(), QUrl(home.url("/")));
}

// A normal start of the real program, on the display the tests use and with a sound server of
// its own, leaves the terminal empty.
TEST(QuietStart, ANormalRunPrintsNothing)
{
    if (!ui::addresses::configuredAuthorPage().isEmpty()
        || !ui::addresses::configuredForumPage().isEmpty())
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
    program.start(buildPath("NAMECARD_PROGRAM"), QStringList());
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

// A hostile page on this machine: it tries every way a page has to read a file outside its
// folder and to reach a host, with its markup and with scripts, and to send the user somewhere.
// It gets nothing out, no request reaches the (loopback) host, the panel stays on the page and
// nothing is opened.
TEST_F(WebPanelTest, AHostileLocalPageReadsNoFileOutsideItsFolderAndReachesNoHost)
{
    RecordingServer server;
    QFile secret(dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-OUTSIDE");
    secret.close();
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(QDir(dir.path()).mkdir("home"));
    ASSERT_TRUE(dot.save(dir.filePath("outside.png")));
    ASSERT_TRUE(dot.save(dir.filePath("home/inside.png")));
    // A link inside the folder that leads out of it is outside as well.
    ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), dir.filePath("home/secret-link.txt")));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.png"), dir.filePath("home/outside-link.png")));

    const QString secretUrl = QUrl::fromLocalFile(secret.fileName()).toString();
    const QString linkUrl = QUrl::fromLocalFile(dir.filePath("home/secret-link.txt")).toString();
    const QString outsideImage = QUrl::fromLocalFile(dir.filePath("outside.png")).toString();
    const QByteArray html = QStringLiteral(R"html(<html><head><title>hostile</title>
<meta http-equiv="refresh" content="0.2;url=%2/refresh">
<link rel="prefetch" href="%2/prefetch"><link rel="stylesheet" href="%2/style.css">
<script src="%2/script.js"></script>
</head><body>hostile
<img id="inside" src="inside.png"><img id="outside" src="%3">
<img id="outsideLink" src="outside-link.png"><img id="web" src="%2/picture.png">
<iframe src="%1"></iframe><iframe src="%4"></iframe><iframe src="%2/frame"></iframe>
<object data="%2/object"></object><video src="%2/video" autoplay></video>
<form id="away" action="%2/form" method="post"><input name="q" value="x"></form>
<script>
document.title = 'script ran';
fetch('%1'); fetch('%2/fetch');
const request = new XMLHttpRequest();
request.open('GET', '%1'); request.send();
window.open('%2/popup');
document.getElementById('away').submit();
location.href = '%2/script';
</script></body></html>)html")
                                .arg(secretUrl, server.url(""), outsideImage, linkUrl)
                                .toUtf8();
    const QUrl page = writePage(dir, "home/hostile.html", html);
    auto panel = makePanel(page, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, page));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluated(*panel, "[...document.images].every(i => i.complete)") == "true"; },
        30000));
    // Time for the refresh and anything else the page set going.
    QTest::qWait(1000);
    EXPECT_EQ(panel->title(), "hostile");
    const QString sizes
        = evaluated(*panel, "[...document.images].map(i => i.id + '=' + i.naturalWidth).join(';')");
    EXPECT_EQ(sizes, "inside=4;outside=0;outsideLink=0;web=0") << "its own folder stays readable";
    const QString frames = evaluated(*panel,
        "[...document.querySelectorAll('iframe')].map(f => { try { "
        "return f.contentDocument.body.innerText; } catch (e) { return 'blocked'; } }).join(',')");
    EXPECT_FALSE(frames.contains("SECRET")) << frames.toStdString();
    EXPECT_FALSE(pageText(*panel).contains("SECRET"));
    EXPECT_EQ(server.connections, 0) << server.paths.join(' ').toStdString();
    EXPECT_TRUE(samePage(panel->url(), page)) << panel->url().toString().toStdString();
    EXPECT_TRUE(host.openedAddresses.isEmpty());
}

// A click on a link: inside the page's folder the panel follows it; a web address elsewhere
// opens in the browser while the panel stays; any other kind of address goes nowhere.
TEST_F(WebPanelTest, AClickedLinkElsewhereOpensInTheBrowserOnlyForWebAddresses)
{
    RecordingServer server;
    const QUrl next = writePage(dir, "next.html", "<html><body>next page</body></html>");
    const struct
    {
        QString target;
        const char *extra;
        bool opened;
    } table[] = {
        {server.url("/clicked?a=1#b"), "", true},
        {server.url("/new-window"), "target=\"_blank\"", true},
        {QStringLiteral("https://127.0.0.1:9/secure"), "", true},
        {QStringLiteral("mailto:someone@example.invalid"), "", false},
        {QStringLiteral("ftp://127.0.0.1:9/file"), "", false},
        {QStringLiteral("tel:123456"), "", false},
        {QStringLiteral("file:///etc/passwd"), "", false},
        {QStringLiteral("javascript:location.href='%1'").arg(server.url("/js")), "", false},
    };
    int page = 0;
    for (const auto &row : table) {
        SCOPED_TRACE(row.target.toStdString());
        host.openedAddresses.clear();
        const QUrl start
            = writePage(dir, QString("link%1.html").arg(page++), linkPage(row.target, row.extra));
        auto panel = makePanel(start, builtIn);
        LoadLog log(panel->page());
        ASSERT_TRUE(waitForPage(*panel, log, start));
        // Before any click the page alone opens nothing.
        EXPECT_TRUE(host.openedAddresses.isEmpty());
        clickPanel(*panel);
        if (row.opened)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !host.openedAddresses.isEmpty(); }, 10000));
        else
            QTest::qWait(700);
        EXPECT_EQ(
            host.openedAddresses, row.opened ? QList<QUrl>({QUrl(row.target)}) : QList<QUrl>());
        EXPECT_TRUE(samePage(panel->url(), start)) << panel->url().toString().toStdString();
    }
    EXPECT_EQ(server.connections, 0) << server.paths.join(' ').toStdString();

    // Inside the folder, the panel follows the link itself.
    const QUrl start = writePage(dir, "inside.html", linkPage("next.html"));
    auto panel = makePanel(start, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, start));
    clickPanel(*panel);
    ASSERT_TRUE(waitForPage(*panel, log, next));
    EXPECT_EQ(pageText(*panel), "next page");
    EXPECT_TRUE(host.openedAddresses.isEmpty());
}

// An author page on the web: its own origin is home, with its pages and pictures; another port
// of the same host is elsewhere, and no request goes there.
TEST_F(WebPanelTest, AnAuthorPageOnTheWebStaysWithinItsOrigin)
{
    RecordingServer home, elsewhere;
    home.pages["/index.html"] = QStringLiteral(
        "<html><body style=\"margin:0\"><img src=\"%1/picture.png\"><img src=\"/own.png\">"
        "<a href=\"/second.html\" style=\"display:block;position:fixed;left:0;top:0;"
        "width:100%;height:100%\">second</a></body></html>")
                                    .arg(elsewhere.url(""))
                                    .toUtf8();
    home.pages["/second.html"] = "<html><body>second page</body></html>";
    const QUrl start(home.url("/index.html"));
    auto panel = makePanel(start, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.paths.contains("/own.png"); }, 10000));
    clickPanel(*panel);
    ASSERT_TRUE(waitForPage(*panel, log, QUrl(home.url("/second.html"))));
    EXPECT_EQ(elsewhere.connections, 0);
    EXPECT_TRUE(host.openedAddresses.isEmpty());
}

// A page's peer connection, in the page, in a frame it loads and with the constructor of a frame
// its script makes (which nothing injected could reach before the script), asks two STUN servers
// (one on loopback, here) for its addresses. No script runs: no socket opens for it, no
// datagram reaches the server, the engine tries no resolver elsewhere and the page learns
// nothing.
TEST_F(WebPanelTest, APagesPeerConnectionOpensNoSocket)
{
    QUdpSocket stun;
    ASSERT_TRUE(stun.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    QObject::connect(&stun, &QUdpSocket::readyRead, &stun, [&] {
        while (stun.hasPendingDatagrams()) {
            stun.receiveDatagram(64);
            ++datagrams;
        }
    });
    // The same probe in the page and in a frame of it: each reports what its peer connection found.
    const QString probe = QStringLiteral(R"js(<script>
function gather(Connection, report) {
  if (!Connection) { report('absent'); return; }
  const candidates = [];
  let done = false;
  const finish = value => { if (!done) { done = true; report(value); } };
  try {
    const connection = new Connection({iceServers: [{urls: 'stun:127.0.0.1:%1'},
                                                    {urls: 'stun:192.0.2.1:3478'}]});
    window.kept = window.kept || [];
    window.kept.push(connection);
    connection.createDataChannel('probe');
    connection.onicecandidate = e => {
      if (e.candidate && e.candidate.candidate) candidates.push(e.candidate.candidate);
    };
    connection.onicegatheringstatechange = () => {
      if (connection.iceGatheringState === 'complete') finish('candidates:' + candidates.length);
    };
    connection.createOffer().then(offer => connection.setLocalDescription(offer))
      .catch(e => finish('failed:' + e.name));
    setTimeout(() => finish('candidates:' + candidates.length), 5000);
  } catch (e) { finish('threw:' + e.name); }
}
</script>)js")
                              .arg(stun.localPort());
    writePage(dir, "peer-frame.html",
        (probe
            + "<script>gather(window.RTCPeerConnection, v => parent.postMessage(v, '*'));"
              "</script>")
            .toUtf8());
    const QByteArray html = (probe + R"html(<title>peer</title><body>peer
<iframe src="peer-frame.html"></iframe>
<script>
const results = {};
function report(what, value) {
  results[what] = value;
  document.title = Object.keys(results).sort().map(k => k + '=' + results[k]).join(';');
}
report('ran', 'yes');
window.addEventListener('message', e => report('frame', e.data));
gather(window.RTCPeerConnection, value => report('page', value));
const made = document.createElement('iframe');
document.body.appendChild(made);
gather(made.contentWindow.RTCPeerConnection, value => report('made', value));
</script></body>)html")
                                .toUtf8();
    const QUrl page = writePage(dir, "peer.html", html);
    const QSet<QByteArray> before = udpSocketsOfProcessTree();
    const qint64 unroutedBefore = attemptsWithoutRoute();
    QSet<QByteArray> opened;
    auto panel = makePanel(page, builtIn);
    LoadLog log(panel->page());
    ASSERT_TRUE(waitForPage(*panel, log, page));
    // Longer than a probe that ran would take to report.
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 6000) {
        opened += udpSocketsOfProcessTree() - before;
        QTest::qWait(100);
    }
    opened += udpSocketsOfProcessTree() - before;
    EXPECT_EQ(panel->title(), "peer");
    EXPECT_EQ(opened.size(), 0)
        << QList<QByteArray>(opened.begin(), opened.end()).join(' ').toStdString();
    EXPECT_EQ(datagrams, 0);
    EXPECT_EQ(attemptsWithoutRoute(), unroutedBefore);
}
