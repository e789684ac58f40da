/*
 * Tests for a regular file with stat, which follows links, and writes whole files through
 * QSaveFile, which replaces the target only on commit.
 */
#include "files.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>

namespace runtime {

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // A short write stops the chain before commit, so nothing replaces the file.
    const bool written
        = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace runtime
