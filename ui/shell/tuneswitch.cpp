#include "tuneswitch.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace ui {

TuneSwitch::TuneSwitch(QWidget *window, QWidget *menuHost)
    : QObject(window)
    , m_menuHost(menuHost)
    , m_action(new QAction(QStringLiteral("背景音乐"), window))
{
    setObjectName(QStringLiteral("tuneSwitch"));
    m_action->setObjectName(QStringLiteral("backgroundMusicAction"));
    m_action->setCheckable(true);
    m_action->setChecked(true);
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_action);
    connect(m_action, &QAction::toggled, this, [this](bool on) {
        if (m_music)
            m_music->setEnabled(on);
    });

    m_action->setToolTip(QStringLiteral("背景音乐开关 (%1)")
                             .arg(m_action->shortcut().toString(QKeySequence::NativeText)));

    // A Tab stop at the right end of the about frame's title bar, for the keyboard and for
    // screen readers; pressed in while the tune is on.
    auto *button = new QToolButton(menuHost);
    button->setObjectName(QStringLiteral("backgroundMusicButton"));
    button->setDefaultAction(m_action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(m_action->text());
    button->setGeometry(menuHost->width() - 62, 1, 60, 18);
    button->raise();
    m_button = button;

    menuHost->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(menuHost, &QWidget::customContextMenuRequested, this, &TuneSwitch::showMenu);
}

TuneSwitch::~TuneSwitch() = default;

void TuneSwitch::start(QByteArray midi, BackgroundMusic::OutputOpener openOutput)
{
    if (m_music)
        return;
    m_music = std::make_unique<BackgroundMusic>(
        std::move(midi), BackgroundMusic::defaultSoundFont(), std::move(openOutput));
    m_music->setEnabled(isOn());
    m_music->start();
}

bool TuneSwitch::isOn() const
{
    return m_action->isChecked();
}

void TuneSwitch::setOn(bool on)
{
    m_action->setChecked(on);
}

void TuneSwitch::showMenu(const QPoint &position)
{
    // Not modal: the menu closes itself when an item is chosen or the user clicks elsewhere.
    auto *menu = new QMenu(m_menuHost);
    menu->setObjectName(QStringLiteral("aboutMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_action);
    menu->popup(m_menuHost->mapToGlobal(position));
}

} // namespace ui

#include "moc_tuneswitch.cpp"
