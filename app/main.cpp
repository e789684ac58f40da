#include "mainwindow.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareStart();
    QApplication app(argc, argv);
    setUpApplication();

    MainWindow window;
    window.准备窗口();
    return app.exec();
}
