#pragma once

#include "avatarframing.h"
#include "cardrenderer.h"
#include "picture.h"
#include "picturecache.h"

#include <QObject>
#include <QString>

namespace ui {

// The card the window holds: its five lines, the avatar box's text, the chosen template, how the
// avatar is framed and whether long lines shrink, with what the composition keeps from one card to
// the next (the decoded pictures, the avatar last shown, the folder of the last save). Every input
// of the window writes here, and changed() is the one signal that every view of the card follows:
// the preview, the hints beside the fields, the animation, the screen reader's description and the
// menus. One per window, so two windows (or two tests) share nothing.
class CardDocument : public QObject
{
    Q_OBJECT

public:
    CardDocument();

    const card::CardLines &lines() const { return m_lines; }
    // As the avatar box holds it; avatarPath() is the file it names.
    const QString &avatarText() const { return m_avatarText; }
    QString avatarPath() const;
    // One-based, in the chooser's order; 0 while no template is chosen.
    qsizetype templatePosition() const { return m_templatePosition; }
    const card::AvatarFraming &framing() const { return m_framing; }
    bool shrinkToFit() const { return m_shrinkToFit; }
    // The avatar cut from a card that was opened again: the card draws it while the avatar box
    // names no file, until a picture is chosen.
    const Picture &openedAvatar() const { return m_openedAvatar; }

    // Each of these is one change at most: changed() is emitted once when anything differs.
    void setFields(const card::CardLines &lines, const QString &avatarText);
    void setTemplatePosition(qsizetype position);
    void setFraming(const card::AvatarFraming &framing);
    void setShrinkToFit(bool shrink);
    // A card opened again: its lines, template and shrinking, and the avatar cut from it, which
    // is already framed as the card showed it (so the framing goes back to stretching).
    void openCard(
        const card::CardLines &lines, qsizetype templatePosition, bool shrink, Picture avatar);
    // The templates were read anew: the card is drawn again at this position even where it is
    // the one chosen before, since the template there may have changed.
    void templatesReloaded(qsizetype position);

    card::PictureCache &pictures() { return m_pictures; }

    // The avatar on the card last shown, and the file it came from (empty for the built-in
    // avatar): it stays on the card while a newly named picture is being decoded, and a saved
    // animation takes its frames from that file.
    const Picture &shownAvatar() const { return m_shownAvatar; }
    const QString &shownAvatarPath() const { return m_shownAvatarPath; }
    void setShownAvatar(Picture avatar, QString path);

    // Where the save dialog starts: "<nickname>的名片.bmp" ("名片.bmp" without a nickname) in the
    // folder where a card was last saved, else the user's pictures folder, else home. Never the
    // avatar's file, which the dialog would otherwise offer after choosing an avatar.
    QString suggestedCardPath(const QString &nickname) const;
    void rememberCardFolder(const QString &savedPath);

signals:
    void changed();

private:
    void pictureReady(const QString &path);
    // Another picture than the one last framed is shown whole again, centred and unzoomed;
    // stretching or cropping and the corners stay as the member chose them.
    void followAvatar();

    card::CardLines m_lines;
    QString m_avatarText;
    qsizetype m_templatePosition = 0;
    card::AvatarFraming m_framing;
    QString m_framedAvatarPath;
    bool m_shrinkToFit = false;
    Picture m_openedAvatar;

    card::PictureCache m_pictures;
    Picture m_shownAvatar;
    QString m_shownAvatarPath;
    QString m_lastCardFolder;
};

} // namespace ui
