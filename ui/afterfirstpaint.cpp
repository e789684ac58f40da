#include "afterfirstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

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
            QTimer::singleShot(0, m_widget, std::move(m_then));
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
