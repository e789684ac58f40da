#include "windowmodule.h"

#include "helperprocess.h"
#include "mainwindow.h"
#include "moduleentry.h"
#include "startup.h"

#include <QApplication>

namespace {

int runWindow(int &argc, char **argv)
{
    ui::prepareStart();
    QApplication app(argc, argv);
    ui::setUpApplication();

    ui::MainWindow window;
    window.准备窗口();
    const int status = app.exec();
    // A picture still being decoded for the closed window is no longer wanted.
    sys::killRunningHelpers();
    return status;
}

const WindowModule module {&runWindow};
const ModuleEntry entry {ModuleEntry::CurrentAbiVersion, WindowModule::Kind, &module};

} // namespace

extern "C" Q_DECL_EXPORT const ModuleEntry *namecard_module_entry()
{
    return &entry;
}
