#include <QGuiApplication>
#include <gtest/gtest.h>

// Tests of the card and its files need fonts and painting, which come with a GUI application,
// but never a display: they run on the offscreen platform, as the command line does.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
