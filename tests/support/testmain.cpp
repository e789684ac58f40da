#include "defaultfont.h"
#include "temporaryconfighome.h"

#ifdef NAMECARD_WINDOW_TESTS
#include "startup.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

// Tests create real widgets, so they need an application; the suite runs on an Xvfb display.
int main(int argc, char **argv)
{
    // What saves remember goes to a folder of the run's own, never the user's settings.
    const TemporaryConfigHome configHome;
#ifdef NAMECARD_WINDOW_TESTS
    // The window's tests start as the program does.
    ui::prepareStart();
    QApplication app(argc, argv);
    ui::setUpApplication();
#else
    QApplication app(argc, argv);
    QApplication::setFont(card::defaultFont());
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
