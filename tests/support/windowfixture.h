#pragma once

#include "cardunits.h"
#include "fakedialoghost.h"
#include "localwindowoptions.h"
#include "mainwindow.h"
#include "temporaryconfighome.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A picture taken from the window (the preview, a saved card, the clipboard) in the one format
// that pictures are compared in, pixel for pixel.
inline QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The program's main window on the test display, with every dialog, message box and browser
// answered by a fake host and every page from a temporary folder (see localWindowOptions).
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        options = localWindowOptions(dir);
    }

    void TearDown() override
    {
        // Closing says farewell through the fake host; a window destroyed without closing
        // would not, so close it while the host is still installed.
        if (window)
            window->close();
        window.reset();
    }

    // Makes the window with `options` and starts it as the program does.
    void makeWindow()
    {
        window = std::make_unique<ui::MainWindow>(options);
        window->准备窗口();
    }

    // Makes the window and waits until its templates and its web view are there.
    void openWindow()
    {
        makeWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->card().组合框1->count() == 4 && window->webView(); }));
        QCoreApplication::processEvents();
    }

    // Makes the window the active one: shortcuts work in the active window, and a display
    // without a window manager needs help.
    void activateWindow()
    {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }

    ui::CardUnits &card() { return window->card(); }

    // The window's unit with this object name; a test failure when there is none.
    template <typename Unit = QWidget> Unit *unit(const char *name)
    {
        auto *found = window->findChild<Unit *>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A 40 × 30 picture of one colour in the temporary folder; the format follows the name
    // unless given.
    QString writePicture(const QString &name, QColor colour, const char *format = nullptr)
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, format));
        return path;
    }

    // What a save remembers lasts for one test only.
    TemporaryConfigHome configHome;
    FakeDialogHost host;
    QTemporaryDir dir;
    ui::MainWindowOptions options;
    std::unique_ptr<ui::MainWindow> window;
};
