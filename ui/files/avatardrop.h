#pragma once

#include <QObject>
#include <functional>

class EditBox;
class QMimeData;
class QWidget;

namespace ui {

// Set true on a unit that takes dropped files of its own: the window's drop leaves it alone.
inline constexpr char OwnDropsProperty[] = "namecardTakesOwnDrops";

// Lets a picture file be dropped anywhere on the window: its path goes into the avatar box as
// choosing it would, and the card follows; a template file or a saved card is given to those
// who take it instead. Of several files the first is taken; drops that carry
// no local file are left to the unit under the mouse. The edit boxes and the web view would
// otherwise take a dropped file as text or as a page to open. A file whose name is not
// UTF-8, which Qt cannot spell, is refused with a message.
class AvatarDrop : public QObject
{
    Q_OBJECT

public:
    AvatarDrop(QWidget *window, EditBox *avatarBox);

    struct DroppedFile
    {
        // The local file a drop would put into the avatar box; empty when none.
        QString path;
        // Why a dropped local file cannot be taken; empty when it can or when there is none.
        QString refusal;
    };
    static DroppedFile droppedFile(const QMimeData *data);

    // Given first the chance to take a dropped file as a template to import (offered, never the
    // avatar): true when it did, and the avatar stays as it is.
    void setTemplateImporter(std::function<bool(const QString &path)> importer)
    {
        m_templateImporter = std::move(importer);
    }

    // Given next the chance to take a dropped file as a card opened again: true when it did,
    // and the avatar stays as it is.
    void setCardOpener(std::function<bool(const QString &path)> opener)
    {
        m_cardOpener = std::move(opener);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    EditBox *m_avatarBox;
    std::function<bool(const QString &path)> m_templateImporter;
    std::function<bool(const QString &path)> m_cardOpener;
};

} // namespace ui
