#pragma once

#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace ui {

struct CardUnits;

// The member's choices of how the card looks beyond its fields: the avatar stretched (the
// card's own way) or cropped to fill its box, its corners square, rounded or round, and long
// lines made smaller to fit. In the preview's menu and in the window's own menu; each choice
// goes into the card's document, and the checks follow the document.
class FramingMenu : public QObject
{
    Q_OBJECT

public:
    FramingMenu(QWidget *window, CardUnits &card);

    QMenu *avatarMenu() const { return m_avatarMenu; }
    QAction *stretchAction() const { return m_stretch; }
    QAction *cropAction() const { return m_crop; }
    QAction *squareAction() const { return m_square; }
    QAction *circleAction() const { return m_circle; }
    QAction *resetAction() const { return m_reset; }
    QAction *shrinkAction() const { return m_shrink; }

private:
    // The checks follow the card's framing, as it is now.
    void update();
    QAction *addChoice(QActionGroup *group, const QString &text, const char *name);
    void choose();

    CardUnits &m_card;
    QMenu *m_avatarMenu = nullptr;
    QAction *m_stretch = nullptr;
    QAction *m_crop = nullptr;
    QAction *m_square = nullptr;
    QAction *m_rounded = nullptr;
    QAction *m_circle = nullptr;
    QAction *m_reset = nullptr;
    QAction *m_shrink = nullptr;
};

} // namespace ui
