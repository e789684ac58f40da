#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sys {

namespace {

FileStamp stampFrom(const struct stat &info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

QString reasonForKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("那里是一个同名的文件夹");
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return QStringLiteral("那不是普通文件，而是一个管道或套接字");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("那不是普通文件，而是一个设备");
    return QStringLiteral("那不是普通文件");
}

QString withSystemText(int errorNumber)
{
    return QStringLiteral("写入失败（%1）").arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
}

QString reasonOrSystemText(int errorNumber)
{
    const QString reason = writeFailureReason(errorNumber);
    return reason.isEmpty() ? withSystemText(errorNumber) : reason;
}

// When a write failed without a usable errno, look at the place itself for the usual causes.
QString diagnose(const QString &path, qint64 bytesNeeded)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat info
    {
    };
    if (::stat(folder.constData(), &info) != 0)
        return reasonOrSystemText(errno);
    if (!S_ISDIR(info.st_mode))
        return writeFailureReason(ENOTDIR);
    struct statvfs space
    {
    };
    if (::statvfs(folder.constData(), &space) == 0) {
        const QByteArray base = QFile::encodeName(QFileInfo(path).fileName());
        if (space.f_namemax > 0 && quint64(base.size()) > space.f_namemax)
            return writeFailureReason(ENAMETOOLONG);
        if (space.f_flag & ST_RDONLY)
            return writeFailureReason(EROFS);
        if (qint64(space.f_bavail) * qint64(space.f_frsize) < bytesNeeded + 4096)
            return writeFailureReason(ENOSPC);
    }
    if (name.size() >= PATH_MAX)
        return writeFailureReason(ENAMETOOLONG);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return reasonOrSystemText(errno);
    return {};
}

} // namespace

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampFrom(info);
}

std::optional<FileContents> readRegularFile(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return std::nullopt;
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct CloseOnExit
    {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer {fd};

    struct stat before
    {
    };
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size > maxBytes)
        return std::nullopt;
    FileContents contents {
        QByteArray(qsizetype(before.st_size), Qt::Uninitialized), stampFrom(before)};
    qint64 done = 0;
    while (done < before.st_size) {
        const ssize_t got = ::read(fd, contents.bytes.data() + done, size_t(before.st_size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    // A file that grew or changed while it was read is half written: read it again later.
    struct stat after
    {
    };
    if (::fstat(fd, &after) != 0 || stampFrom(after) != contents.stamp)
        return std::nullopt;
    return contents;
}

QString writeFailureReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满，没有足够的空间");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入那里的权限");
    case EROFS:
        return QStringLiteral("那里的文件系统是只读的");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中的一段不是文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EISDIR:
        return reasonForKind(S_IFDIR);
    case ELOOP:
        return QStringLiteral("链接一环套一环，找不到真正的文件");
    case EIO:
        return QStringLiteral("读写设备时出错");
    default:
        return {};
    }
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.isEmpty())
        return fail(writeFailureReason(ENOENT));
    const QByteArray name = QFile::encodeName(path);

    // stat follows links: what counts is the file that would be replaced.
    struct stat target
    {
    };
    bool exists = false;
    if (::stat(name.constData(), &target) == 0) {
        if (!S_ISREG(target.st_mode))
            return fail(reasonForKind(target.st_mode));
        if (::access(name.constData(), W_OK) != 0)
            return fail(reasonOrSystemText(errno));
        exists = true;
    } else {
        const int statError = errno;
        struct stat link
        {
        };
        if (statError == ENOENT && ::lstat(name.constData(), &link) == 0)
            return fail(QStringLiteral("那是一个指向不存在之处的链接"));
        if (statError != ENOENT)
            return fail(reasonOrSystemText(statError));
    }

    // QSaveFile writes a new file beside the target (the link's target for a link) and renames
    // it over the target only when everything was written.
    QSaveFile file(path);
    int failedWith = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        failedWith = errno;
    } else {
        if (exists) {
            // The new file takes the old one's permissions (and, where we may, its owner).
            ::fchmod(file.handle(), target.st_mode & 07777);
            if (::geteuid() == 0 && ::fchown(file.handle(), target.st_uid, target.st_gid) != 0)
                ::fchmod(file.handle(), target.st_mode & 0777);
        }
        if (file.write(bytes) != bytes.size() || !file.flush())
            failedWith = errno;
        if (failedWith == 0 && !file.commit())
            failedWith = errno;
    }
    if (failedWith == 0 && file.error() == QFileDevice::NoError)
        return true;
    if (file.isOpen())
        file.cancelWriting();

    QString reason = writeFailureReason(failedWith);
    if (reason.isEmpty())
        reason = diagnose(path, bytes.size());
    if (reason.isEmpty())
        reason = failedWith != 0 ? withSystemText(failedWith) : file.errorString();
    return fail(reason);
}

bool sameFile(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    struct stat a
    {
    };
    struct stat b
    {
    };
    if (::stat(QFile::encodeName(first).constData(), &a) == 0
        && ::stat(QFile::encodeName(second).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

} // namespace sys
