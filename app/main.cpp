#include "defaultfont.h"
#include "mainwindow.h"
#include "qtsettings.h"
#include "translations.h"
#include "webenginesetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QApplication app(argc, argv);
    sys::keepQtSettingsOffDisk();
    // Ties the window to its menu entry and icon, on Wayland too.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.weizhou.namecard"));
    QApplication::setFont(widgets::defaultFont());
    sys::installChineseTranslations();

    MainWindow window;
    window.准备窗口();
    return app.exec();
}
