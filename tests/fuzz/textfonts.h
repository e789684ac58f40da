#pragma once

// For the targets that draw an SVG's text: the fonts it needs come with a GUI application (on
// no display), and the default font is opened before anything is confined, as the decoding
// helper opens it before its filter.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtGlobal>

namespace fuzzing {

inline void startTextDrawing(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    QImage scratch(32, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.drawText(0, 24, QStringLiteral("永Ag"));
}

} // namespace fuzzing
