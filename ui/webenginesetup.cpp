#include "webenginesetup.h"

#include <QCoreApplication>

void prepareWebEngine()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("-gpu")) {
        flags.append(flags.isEmpty() ? "" : " ").append("--disable-gpu");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    // Said through the environment: the web engine, and Qt Quick under it, are loaded only
    // later, with the web view's module.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // The web view shares its drawing contexts with the window's widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
