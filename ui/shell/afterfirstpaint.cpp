#include "afterfirstpaint.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace ui {

namespace {

// Returns once the window system has drawn everything the program sent it so far. On X11 the
// server handles one client's requests in order, so its answer to a question asked now comes
// after the picture flushed before: the card is on screen, and not merely on its way there,
// when the heavy work after it begins. Elsewhere the flush itself has to do.
void waitForWindowSystem()
{
#if QT_CONFIG(xcb)
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
#endif
}

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *widget, std::function<void()> then)
        : QObject(widget)
        , m_widget(widget)
        , m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && isOnScreen()) {
            m_widget->removeEventFilter(this);
            // The paint event comes before the picture is flushed to the window; the next turn
            // of the event loop comes after it.
            QTimer::singleShot(0, m_widget, [then = std::move(m_then)] {
                waitForWindowSystem();
                then();
            });
            deleteLater();
        }
        return false;
    }

private:
    bool isOnScreen() const
    {
        const QWindow *window = m_widget->window()->windowHandle();
        return m_widget->isVisible() && window && window->isExposed();
    }

    QWidget *m_widget;
    std::function<void()> m_then;
};

} // namespace

void runAfterFirstPaint(QWidget *widget, std::function<void()> then)
{
    new FirstPaintWatch(widget, std::move(then));
}

} // namespace ui
