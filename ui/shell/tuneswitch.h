#pragma once

#include "backgroundmusic.h"

#include <QObject>
#include <memory>

class QAction;
class QWidget;

namespace ui {

// The background tune and the ways to silence it: Ctrl+M anywhere in the window, a toggle button
// in the about frame's title bar, and the same item in the right-click menu of the about frame.
class TuneSwitch : public QObject
{
    Q_OBJECT

public:
    // `window` receives the shortcut; `menuHost` offers the menu.
    TuneSwitch(QWidget *window, QWidget *menuHost);
    ~TuneSwitch() override;

    // Starts the tune, unless it was turned off before it began; later calls do nothing.
    void start(QByteArray midi, BackgroundMusic::OutputOpener openOutput = {});

    bool isOn() const;
    void setOn(bool on);

    QAction *action() const { return m_action; }
    // The toggle button in the about frame.
    QWidget *button() const { return m_button; }
    // Null until the tune has started.
    BackgroundMusic *music() const { return m_music.get(); }

private:
    void showMenu(const QPoint &position);

    QWidget *m_menuHost;
    QAction *m_action;
    QWidget *m_button = nullptr;
    std::unique_ptr<BackgroundMusic> m_music;
};

} // namespace ui
