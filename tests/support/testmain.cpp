#include "defaultfont.h"

#ifdef NAMECARD_WINDOW_TESTS
#include "webenginesetup.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

// Tests create real widgets, so they need an application; the suite runs on an Xvfb display.
int main(int argc, char **argv)
{
#ifdef NAMECARD_WINDOW_TESTS
    prepareWebEngine();
#endif
    QApplication app(argc, argv);
    QApplication::setFont(runtime::defaultFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
