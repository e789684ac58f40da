#pragma once

#include "defaultfont.h"

#include <QApplication>

// Cards are drawn on widgets, so the benchmark programs need an application: on the display
// when there is one, offscreen otherwise, with the card's font.
class BenchApplication
{
public:
    BenchApplication(int &argc, char **argv)
        : m_platform(choosePlatform())
        , m_application(argc, argv)
    {
        QApplication::setFont(card::defaultFont());
    }

private:
    static bool choosePlatform()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    bool m_platform;
    QApplication m_application;
};
