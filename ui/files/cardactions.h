#pragma once

#include <QObject>
#include <QString>

class QAction;
class QPushButton;
class QWidget;

namespace ui {

struct CardUnits;

// The card's commands for keyboard and mouse: Ctrl+S saves as the save button does, Ctrl+O
// chooses an avatar as the avatar button does, and Ctrl+C copies what has the focus: the
// selected text of an edit box or of the web view, the card otherwise. The preview's right-click
// menu is built from the same actions, so it shows their keys.
class CardActions : public QObject
{
    Q_OBJECT

public:
    CardActions(
        QWidget *window, CardUnits &card, QPushButton *saveButton, QPushButton *avatarButton);

    QAction *copyAction() const { return m_copy; }
    QAction *saveAction() const { return m_save; }

    // Ctrl+C: the web view's selected text when the focus is there and it has a selection,
    // otherwise the card.
    void copyCard();
    // Puts the card that the preview shows on the clipboard.
    void copyCardImage();

    // While a save is being made off the window's thread, the save button says so and neither
    // it nor Ctrl+S starts another.
    void showSaving(bool working);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CardUnits &m_card;
    QAction *m_copy = nullptr;
    QAction *m_save = nullptr;
    QAction *m_chooseAvatar = nullptr;
    QPushButton *m_saveButton = nullptr;
    QString m_saveButtonText;
    // Set while the copy action runs from its key rather than from a menu.
    bool m_copyByKey = false;
};

} // namespace ui
