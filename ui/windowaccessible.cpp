#include "windowaccessible.h"

#include "mainwindow.h"

#include <QAccessibleWidget>

namespace {

// Qt gives a plain top-level widget the role of a client area, which AT-SPI reports as a
// filler; the desktop's readers look for a frame to announce.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("MainWindow"))
        return new QAccessibleWidget(static_cast<MainWindow *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void installWindowAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    (void)installed;
}
