#pragma once

#include "avatarframing.h"
#include "picture.h"
#include "picturecache.h"

#include <QString>

// What the window's card keeps from one composition to the next: the decoded pictures, the
// avatar on the card last shown and the folder the last card was saved in. One per window, so
// two windows (or two tests) share nothing.
class CardController
{
public:
    PictureCache &pictures() { return m_pictures; }

    // The avatar on the card last shown, and the file it came from (empty for the built-in
    // avatar): it stays on the card while a newly named picture is being decoded, and a saved
    // animation takes its frames from that file.
    const Picture &shownAvatar() const { return m_shownAvatar; }
    const QString &shownAvatarPath() const { return m_shownAvatarPath; }
    void setShownAvatar(Picture avatar, QString path);

    // The avatar cut from a card that was opened again: the card draws it while the avatar box
    // names no file, until a picture is chosen.
    const Picture &openedAvatar() const { return m_openedAvatar; }
    void setOpenedAvatar(Picture avatar) { m_openedAvatar = std::move(avatar); }

    // Where the save dialog starts: "<nickname>的名片.bmp" ("名片.bmp" without a nickname) in the
    // folder where a card was last saved, else the user's pictures folder, else home. Never the
    // avatar's file, which the dialog would otherwise offer after choosing an avatar.
    QString suggestedCardPath(const QString &nickname) const;
    void rememberCardFolder(const QString &savedPath);

    // How the avatar sits in its box and whether long lines shrink: part of the card's content,
    // in every output as on the preview.
    const AvatarFraming &framing() const { return m_framing; }
    void setFraming(const AvatarFraming &framing) { m_framing = clampedFraming(framing); }
    bool shrinkToFit() const { return m_shrinkToFit; }
    void setShrinkToFit(bool shrink) { m_shrinkToFit = shrink; }
    // Told the avatar's path on each composition: another picture than the one last framed is
    // shown whole again, centred and unzoomed; stretching or cropping and the corners stay as
    // the member chose them.
    void followAvatar(const QString &path);

private:
    PictureCache m_pictures;
    AvatarFraming m_framing;
    QString m_framedAvatarPath;
    bool m_shrinkToFit = false;
    Picture m_shownAvatar;
    QString m_shownAvatarPath;
    Picture m_openedAvatar;
    QString m_lastCardFolder;
};
