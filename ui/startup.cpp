#include "startup.h"

#include "defaultfont.h"
#include "qtsettings.h"
#include "translations.h"
#include "webenginesetup.h"

#include <QApplication>

void prepareStart()
{
    prepareWebEngine();
}

void setUpApplication()
{
    sys::keepQtSettingsOffDisk();
    // Ties the window to its menu entry and icon, on Wayland too.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.weizhou.namecard"));
    QApplication::setFont(widgets::defaultFont());
    sys::installChineseTranslations();
}
