#pragma once

#include "mainwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

// Options for a window under test that reaches nothing beyond this machine: the web view shows
// a page written into dir, the forum link names a closed port on loopback, and the tune is off.
inline ui::MainWindowOptions localWindowOptions(const QTemporaryDir &dir)
{
    QFile page(dir.filePath("author.html"));
    if (page.open(QIODevice::WriteOnly))
        page.write("<html><body>local page</body></html>");
    ui::MainWindowOptions options;
    options.authorPage = QUrl::fromLocalFile(page.fileName()).toString();
    options.forumPage = "http://127.0.0.1:9/forum";
    options.backgroundMusic = false;
    return options;
}
