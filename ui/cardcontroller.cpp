/*
 * Holds the avatar last shown on the card with its file path, and suggests a save path in the
 * folder of the last saved card.
 */
#include "cardcontroller.h"

#include "savename.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

void CardController::setShownAvatar(Picture avatar, QString path)
{
    m_shownAvatar = std::move(avatar);
    m_shownAvatarPath = std::move(path);
}

QString CardController::suggestedCardPath(const QString &nickname) const
{
    QString folder = m_lastCardFolder;
    // An empty or vanished remembered folder falls back to the pictures folder, then to the home
    // folder.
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
