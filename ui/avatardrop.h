#pragma once

#include <QObject>

class EditBox;
class QMimeData;
class QWidget;

// Lets a picture file be dropped anywhere on the window: its path goes into the avatar box as
// choosing it would, and the card follows. Of several files the first is taken; drops that carry
// no local file are left to the unit under the mouse. The edit boxes and the web view would
// otherwise take a dropped file as text or as a page to open.
class AvatarDrop : public QObject
{
    Q_OBJECT

public:
    AvatarDrop(QWidget *window, EditBox *avatarBox);

    // The local file a drop of this data would put into the avatar box; empty when none.
    static QString droppedFile(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    EditBox *m_avatarBox;
};
