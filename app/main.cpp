#include "defaultfont.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web view shares its OpenGL context with the window's widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setFont(runtime::defaultFont());

    MainWindow window;
    window.准备窗口();
    return app.exec();
}
