#include "commandline.h"
#include "helperprocess.h"
#include "mainwindow.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The command line decides before any window, web engine or tune is made.
    if (cli::wantsCommandLine(argc, argv))
        return cli::runCommandLine(argc, argv);

    prepareStart();
    QApplication app(argc, argv);
    setUpApplication();

    MainWindow window;
    window.准备窗口();
    const int status = app.exec();
    // A picture still being decoded for the closed window is no longer wanted.
    sys::killRunningHelpers();
    return status;
}
