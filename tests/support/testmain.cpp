#include "defaultfont.h"

#ifdef NAMECARD_WINDOW_TESTS
#include "startup.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

#if defined(NAMECARD_WINDOW_TESTS) && defined(__SANITIZE_ADDRESS__)
// Chromium, inside the web engine, frees some of its objects with a size other than the one it
// allocated them with, and AddressSanitizer stops there once a page has been open for a second
// or so. Both sides lie in libQt6WebEngineCore, which is not built with the sanitizer; every
// other check, and the options in ASAN_OPTIONS, still apply.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

// Tests create real widgets, so they need an application; the suite runs on an Xvfb display.
int main(int argc, char **argv)
{
#ifdef NAMECARD_WINDOW_TESTS
    // The window's tests start as the program does.
    prepareStart();
    QApplication app(argc, argv);
    setUpApplication();
#else
    QApplication app(argc, argv);
    QApplication::setFont(widgets::defaultFont());
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
