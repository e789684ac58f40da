#pragma once

#include <QObject>
#include <QString>

struct CardUnits;
struct OpenedCard;
class QAction;
class QWidget;

// 打开名片: a card that this program saved as PNG or GIF is opened again from the file dialog
// (Ctrl+Shift+O, the preview's menu and the window's menu) or dropped on the window. Its five
// lines go back into their fields, its template is chosen again and long lines shrink as they did;
// the avatar is the one drawn on the card, stretched into its box as it is, until a picture is
// chosen. A template that is not installed gives way to the
// first, and the user is told so.
class CardOpener : public QObject
{
    Q_OBJECT

public:
    CardOpener(QWidget *window, CardUnits &card);

    QAction *openAction() const { return m_open; }

    // Asks for a card file and opens it; a file that is no card of ours is reported.
    void chooseAndOpen();

    // Opens the file when it is a card of ours and returns true, also when its recipe is
    // broken (which is reported); false, with nothing changed or said, for any other file,
    // which a drop then takes as the avatar.
    bool openIfCard(const QString &path);

    // The card's lines, template and avatar into the window, and the card composed anew.
    void apply(const OpenedCard &opened);

private:
    void reportFailure(const QString &path, const QString &reason);

    QWidget *m_window;
    CardUnits &m_card;
    QAction *m_open = nullptr;
};
