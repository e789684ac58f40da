#include "savename.h"

#include "text.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &lastSaveFolder()
{
    static QString folder;
    return folder;
}

// File names are limited to 255 bytes; leave room for the suffix and the dialog's own additions.
constexpr qsizetype maxNicknameBytes = 180;

} // namespace

QString 建议的名片文件名(const QString &nickname)
{
    QString safe;
    for (const QChar c : widgets::trim(nickname)) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format)
            continue;
        safe += c;
    }
    // Cut at whole characters (never inside a surrogate pair) until the name fits.
    while (safe.toUtf8().size() > maxNicknameBytes) {
        safe.chop(1);
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    safe = widgets::trim(safe);
    // "." and ".." would name folders.
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe.clear();
    return safe + QStringLiteral("的名片.bmp").mid(safe.isEmpty() ? 1 : 0);
}

QString 建议的名片路径(const QString &nickname)
{
    QString folder = lastSaveFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(建议的名片文件名(nickname));
}

void 记住名片保存位置(const QString &savedPath)
{
    lastSaveFolder() = QFileInfo(savedPath).absolutePath();
}
