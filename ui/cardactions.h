#pragma once

#include <QObject>
#include <QString>

struct CardUnits;
class QAction;
class QPushButton;
class QWidget;

// The card's commands for keyboard and mouse: Ctrl+S saves as the save button does, Ctrl+O
// chooses an avatar as the avatar button does, and Ctrl+C copies the card, unless an edit box
// has selected text, which it then copies itself. The preview's right-click menu is built from
// the same actions, so it shows their keys.
class CardActions : public QObject
{
    Q_OBJECT

public:
    CardActions(
        QWidget *window, CardUnits &card, QPushButton *saveButton, QPushButton *avatarButton);

    QAction *copyAction() const { return m_copy; }
    QAction *saveAction() const { return m_save; }

    // Puts the card that the preview shows on the clipboard.
    void copyCard();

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
};
