#include "carddocument.h"

#include "savename.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

void CardController::setShownAvatar(Picture avatar, QString path)
{
    m_shownAvatar = std::move(avatar);
    m_shownAvatarPath = std::move(path);
}

void CardController::followAvatar(const QString &path)
{
    if (path == m_framedAvatarPath)
        return;
    m_framedAvatarPath = path;
    const AvatarFraming whole;
    m_framing.zoom = whole.zoom;
    m_framing.pan = whole.pan;
}

QString CardController::suggestedCardPath(const QString &nickname) const
{
    QString folder = m_lastCardFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(suggestedCardFileName(nickname));
}

void CardController::rememberCardFolder(const QString &savedPath)
{
    m_lastCardFolder = QFileInfo(savedPath).absolutePath();
}
