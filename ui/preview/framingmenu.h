#pragma once

#include <QObject>
#include <functional>

struct CardUnits;
class QAction;
class QActionGroup;
class QMenu;
class QWidget;

// The member's choices of how the card looks beyond its fields: the avatar stretched (the
// card's own way) or cropped to fill its box, its corners square, rounded or round, and long
// lines made smaller to fit. In the preview's menu and in the window's own menu; each choice
// composes the card again through recompose.
class FramingMenu : public QObject
{
    Q_OBJECT

public:
    FramingMenu(QWidget *window, CardUnits &card, std::function<void()> recompose);

    QMenu *avatarMenu() const { return m_avatarMenu; }
    QAction *stretchAction() const { return m_stretch; }
    QAction *cropAction() const { return m_crop; }
    QAction *squareAction() const { return m_square; }
    QAction *roundedAction() const { return m_rounded; }
    QAction *circleAction() const { return m_circle; }
    QAction *resetAction() const { return m_reset; }
    QAction *shrinkAction() const { return m_shrink; }

    // The checks follow the card's framing, as it is now.
    void update();

private:
    QAction *addChoice(QActionGroup *group, const QString &text, const char *name);
    void choose();

    CardUnits &m_card;
    std::function<void()> m_recompose;
    QMenu *m_avatarMenu = nullptr;
    QAction *m_stretch = nullptr;
    QAction *m_crop = nullptr;
    QAction *m_square = nullptr;
    QAction *m_rounded = nullptr;
    QAction *m_circle = nullptr;
    QAction *m_reset = nullptr;
    QAction *m_shrink = nullptr;
};
