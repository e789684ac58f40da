#pragma once

#include <QLineEdit>
#include <functional>

// A single-line edit box whose content-changed event runs a handler, its own or, once its
// events are routed, that of another box. Typing and text set by the program both count; a
// text set to what the box already holds is no change.
//
// It holds at most MaxLength characters unless told fewer: a pasted or set text is clipped
// before the box lays it out, so that pasting a whole book cannot hold the window. A line break
// in a pasted or set text becomes a blank, as the box shows it.
class EditBox : public QLineEdit
{
    Q_OBJECT

public:
    // Enough for any path the system can open (4096 bytes) and far more than a card line shows.
    static constexpr int MaxLength = 4096;

    explicit EditBox(QWidget *parent = nullptr);

    void setContentChangedHandler(std::function<void()> handler);
    const std::function<void()> &contentChangedHandler() const { return m_handler; }
    // From now on this box's content changes run the target's handler (whatever it is then).
    void routeEventsTo(EditBox *target);

private:
    void contentChanged();

    std::function<void()> m_handler;
    EditBox *m_eventTarget = this;
};
