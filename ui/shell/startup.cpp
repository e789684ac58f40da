#include "startup.h"

#include "defaultfont.h"
#include "qtsettings.h"
#include "translations.h"
#include "webenginesetup.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>
#include <thread>

namespace ui {

namespace {

// Fontconfig reads its configuration and font caches the first time any text is laid out, some
// ten milliseconds that the window's first card would wait for. Begun before the application
// object, the reading goes on beside the connection to the display; when Qt asks, it is done.
std::thread fontConfigReading;

} // namespace

void prepareStart()
{
    prepareWebEngine();
    fontConfigReading = std::thread([] { FcInit(); });
}

void setUpApplication()
{
    if (fontConfigReading.joinable())
        fontConfigReading.join();
    sys::keepQtSettingsOffDisk();
    // Ties the window to its menu entry and icon, on Wayland too.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.weizhou.namecard"));
    QApplication::setFont(card::defaultFont());
    sys::installChineseTranslations();
}

} // namespace ui
