#include "webenginesetup.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace ui {

namespace {

constexpr char WebRtcPolicy[] = "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";

QtMessageHandler forwardMessage = nullptr;

// With OpenGL switched off on purpose, Qt still reports, once each, that it found none. Those
// two lines say nothing the user could act on; every other message goes on as before.
void dropNoOpenGLNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool noOpenGLNote = type == QtWarningMsg
        && ((message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform "))
                && message.endsWith(QLatin1String(", neither GLX nor EGL are enabled")))
            || message.trimmed() == QLatin1String("No suitable graphics backend found"));
    if (!noOpenGLNote)
        forwardMessage(type, context, message);
}

void addChromiumFlags(QByteArray &flags, const char *added)
{
    flags.append(flags.isEmpty() ? "" : " ").append(added);
}

// The flags one by one, as the web engine splits them.
bool hasFlag(const QByteArray &flags, const QByteArray &flag)
{
    return flags.simplified().split(' ').contains(flag);
}

} // namespace

bool webEngineSandboxOff(const QByteArray &chromiumFlags)
{
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || hasFlag(chromiumFlags, "--no-sandbox");
}

QByteArray webEngineFlags(const QByteArray &given, bool sandboxOff)
{
    QByteArray flags = given;
    if (!flags.contains("-gpu"))
        addChromiumFlags(flags, "--disable-gpu");
    // Chromium logs to stderr from every one of its processes unless told not to.
    if (!flags.contains("-logging") && !flags.contains("--log-level"))
        addChromiumFlags(flags, "--disable-logging --log-level=3");
    // Chromium refuses to start without a zygote while its sandbox is on.
    if (sandboxOff && !flags.contains("zygote"))
        addChromiumFlags(flags, "--no-zygote");
    // A page's peer connection would otherwise open UDP sockets of its own, outside the web
    // view's request rule: to public resolvers to learn this machine's address, and to any STUN
    // server the page names. Without a proxy this policy leaves it none. Chromium takes the last
    // of a repeated switch, so this one stands over any other policy given before it.
    addChromiumFlags(flags, WebRtcPolicy);
    return flags;
}

void prepareWebEngine()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        forwardMessage = qInstallMessageHandler(dropNoOpenGLNotes);
    }
    const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", webEngineFlags(given, webEngineSandboxOff(given)));
    // The web engine reports its set-up on every start, and the JPEG reader tells of every damaged
    // avatar file, which the card answers with the built-in avatar anyway. Rules the user gives in
    // QT_LOGGING_RULES are applied after these, so they can turn the reports on again.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\n"
                                                    "qt.webenginecontext.info=false\n"
                                                    "qt.gui.imageio.jpeg.warning=false"));
    // Said through the environment: the web engine, and Qt Quick under it, are loaded only
    // later, with the web view's module.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // The web view shares its drawing contexts with the window's widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace ui
