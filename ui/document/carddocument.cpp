/*
 * Holds every input of the card and emits changed() after writing them. The single-field setters,
 * and setFields, return silently when nothing differs, while openCard and templatesReloaded always
 * emit. m_framedAvatarPath remembers which file the framing was last reset for. Pictures decoded
 * by the cache arrive queued and cause a redraw only while their path is still named.
 */
#include "carddocument.h"

#include "avatarpath.h"
#include "savename.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui {

using card::AvatarFraming;
using card::avatarPathFromText;
using card::CardLines;
using card::clampedFraming;
using card::PictureCache;
using card::suggestedCardFileName;

CardDocument::CardDocument()
{
    // The avatar is decoded off the window's thread: the card follows once its picture is ready.
    connect(&m_pictures, &PictureCache::pictureReady, this, &CardDocument::pictureReady,
        Qt::QueuedConnection);
}

QString CardDocument::avatarPath() const
{
    return avatarPathFromText(m_avatarText);
}

void CardDocument::setFields(const CardLines &lines, const QString &avatarText)
{
    // Equal input returns before changed(), so re-sending what the boxes already hold composes no
    // card.
    if (lines == m_lines && avatarText == m_avatarText)
        return;
    m_lines = lines;
    m_avatarText = avatarText;
    // A picture chosen replaces the opened card's avatar for good.
    if (!avatarPath().isEmpty())
        m_openedAvatar = {};
    // The framing is reset before changed() so views redraw with the new picture centred and
    // unzoomed.
    followAvatar();
    emit changed();
}

void CardDocument::setTemplatePosition(qsizetype position)
{
    if (position == m_templatePosition)
        return;
    m_templatePosition = position;
    emit changed();
}

void CardDocument::setFraming(const AvatarFraming &framing)
{
    // Clamping first means an out-of-range framing that clamps to the current one emits nothing.
    const AvatarFraming clamped = clampedFraming(framing);
    if (clamped == m_framing)
        return;
    m_framing = clamped;
    emit changed();
}

void CardDocument::setShrinkToFit(bool shrink)
{
    if (shrink == m_shrinkToFit)
        return;
    m_shrinkToFit = shrink;
    emit changed();
}

void CardDocument::openCard(
    const CardLines &lines, qsizetype templatePosition, bool shrink, Picture avatar)
{
    m_lines = lines;
    // With the text cleared avatarPath() is empty, so the opened avatar is drawn; naming any file
    // later differs from the cleared m_framedAvatarPath and resets the framing.
    m_avatarText.clear();
    m_templatePosition = templatePosition;
    m_shrinkToFit = shrink;
    m_openedAvatar = std::move(avatar);
    m_framing = {};
    m_framedAvatarPath.clear();
    emit changed();
}

void CardDocument::templatesReloaded(qsizetype position)
{
    m_templatePosition = position;
    emit changed();
}

void CardDocument::pictureReady(const QString &path)
{
    // A picture for a path no longer in the box is only kept for later.
    if (path == avatarPath())
        emit changed();
}

void CardDocument::followAvatar()
{
    const QString path = avatarPath();
    if (path == m_framedAvatarPath)
        return;
    m_framedAvatarPath = path;
    // A default AvatarFraming supplies the whole-picture zoom and pan; its other fields are
    // ignored.
    const AvatarFraming whole;
    m_framing.zoom = whole.zoom;
    m_framing.pan = whole.pan;
}

void CardDocument::setShownAvatar(Picture avatar, QString path)
{
    m_shownAvatar = std::move(avatar);
    m_shownAvatarPath = std::move(path);
}

QString CardDocument::suggestedCardPath(const QString &nickname) const
{
    QString folder = m_lastCardFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(suggestedCardFileName(nickname));
}

void CardDocument::rememberCardFolder(const QString &savedPath)
{
    // The saved file's folder, e.g. "/a/b/card.bmp" gives "/a/b".
    m_lastCardFolder = QFileInfo(savedPath).absolutePath();
}

} // namespace ui

#include "moc_carddocument.cpp"
