#include "avatarpath.h"

#include <QFile>
#include <QUrl>

namespace card {

QString avatarPathFromText(const QString &text)
{
    const QString path = text.trimmed();
    if (!path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return path;
    const QUrl url(path, QUrl::TolerantMode);
    // "file://localhost/…" is this machine too; any other host is not a file here.
    const QString host = url.host();
    if (!url.isValid() || !url.isLocalFile()
        || !(host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0))
        return path;
    // The name's bytes with the percent-encoding undone, as a dropped file's are read.
    const QString decoded = QFile::decodeName(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    return decoded.isEmpty() ? path : decoded;
}

} // namespace card
