// The window keeps its width fitted to the settings frame; the frames and the preview follow
// its height, each 8 pixels from its neighbour.

#include "drawingboard.h"
#include "mainwindow.h"
#include "shapebox.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int Margin = 8;
// A window lower than its panels would give them heights below zero; they shrink to nothing.
int nonNegative(double value)
{
    return std::max(0, int(value));
}
} // namespace

void MainWindow::调整布局()
{
    // Qt sizes a window by its client area, so the frame's width needs no measuring: the client
    // area ends 8 pixels right of the settings frame. A maximised or full-screen window is sized
    // by the window manager alone: resizing it there makes the manager drop the state and forget
    // the size to go back to, so that restoring would keep the maximised height.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        resize(外形框1->x() + 外形框1->width() + Margin, height());

    外形框2->move(外形框2->x(), int(double(height()) - 外形框2->height() - Margin));
    m_card.画板1->resize(
        m_card.画板1->width(), nonNegative(double(height()) - m_card.画板1->y() - Margin));
    外形框1->resize(外形框1->width(), nonNegative(double(外形框2->y()) - 外形框1->y() - Margin));
}

} // namespace ui
