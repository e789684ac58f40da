#include "files.h"

#include "saveprotocol.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace sys {

namespace {

FileStamp stampFrom(const struct stat &info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Why a step failed, as code compares it and with the errno behind it.
struct Failure
{
    SaveProblem problem = SaveProblem::None;
    int errorNumber = 0;
};

SaveProblem problemForKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return SaveProblem::IsFolder;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return SaveProblem::IsPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return SaveProblem::IsDevice;
    return SaveProblem::NotRegularFile;
}

Failure failureOf(int errorNumber)
{
    return {saveProblemFor(errorNumber), errorNumber};
}

// The kernel's own views (/proc, /sys and the like): folders that exist, where no file can be
// made, whoever asks.
bool isSystemView(int folder)
{
    struct statfs info
    {
    };
    if (::fstatfs(folder, &info) != 0)
        return false;
    switch (quint64(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// Why no file could be made in a folder that was open: such a file system says "no such file"
// or "not permitted", which would wrongly tell of a missing folder or of missing rights.
SaveProblem refusedInOpenFolder(int folder, int errorNumber)
{
    if (errorNumber != ENOENT && errorNumber != EACCES && errorNumber != EPERM)
        return SaveProblem::None;
    if (isSystemView(folder))
        return SaveProblem::SystemView;
    struct stat info
    {
    };
    // A folder removed while it was open has no links left: then it is indeed gone.
    if (errorNumber == ENOENT && ::fstat(folder, &info) == 0 && info.st_nlink > 0)
        return SaveProblem::FolderRefusesNewFiles;
    return SaveProblem::None;
}

// When a write failed without a usable errno, look at the place itself for the usual causes.
Failure diagnose(const QString &path, qint64 bytesNeeded)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat info
    {
    };
    if (::stat(folder.constData(), &info) != 0)
        return failureOf(errno);
    if (!S_ISDIR(info.st_mode))
        return failureOf(ENOTDIR);
    struct statvfs space
    {
    };
    if (::statvfs(folder.constData(), &space) == 0) {
        const QByteArray base = QFile::encodeName(QFileInfo(path).fileName());
        if (space.f_namemax > 0 && quint64(base.size()) > space.f_namemax)
            return failureOf(ENAMETOOLONG);
        if (space.f_flag & ST_RDONLY)
            return failureOf(EROFS);
        if (qint64(space.f_bavail) * qint64(space.f_frsize) < bytesNeeded + 4096)
            return failureOf(ENOSPC);
    }
    if (name.size() >= PATH_MAX)
        return failureOf(ENAMETOOLONG);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return failureOf(errno);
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

QByteArray readFilePart(const QString &path, qint64 offset, qint64 count)
{
    if (path.isEmpty() || count <= 0)
        return {};
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray part;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const qint64 from
            = std::clamp<qint64>(offset < 0 ? info.st_size + offset : offset, 0, info.st_size);
        part = readBytesAt(fd, from, std::min<qint64>(count, info.st_size - from));
    }
    ::close(fd);
    return part;
}

QByteArray readBytesAt(int fd, qint64 at, qint64 count)
{
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    qint64 done = 0;
    while (done < count) {
        const ssize_t got
            = ::pread(fd, bytes.data() + done, size_t(count - done), off_t(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

QString writeFailureReason(int errorNumber)
{
    const SaveProblem problem = saveProblemFor(errorNumber);
    return problem == SaveProblem::SystemError ? QString() : saveProblemText(problem, errorNumber);
}

namespace {

// A copy younger than this may belong to a save that is still running on a file system where
// locks do not reach across.
constexpr time_t StaleAfterSeconds = 2;

// One save, step by step, on the durable-save protocol. Nothing replaces the target before the
// new bytes are on the medium; whatever fails, the destructor leaves the folder as it was.
class Saving
{
public:
    Saving(const QString &path, const QByteArray &bytes, bool replace = true)
        : path(path)
        , bytes(bytes)
        , replace(replace)
    { }
    ~Saving();
    Saving(const Saving &) = delete;
    Saving &operator=(const Saving &) = delete;

    SaveResult run();

private:
    Failure examineTarget();
    int openFolder();
    int createTemporary();
    void takeOverPermissions();
    int nameTemporary();
    int closeTemporary();
    int replaceTarget();
    Failure failureFor(int errorNumber) const;

    const QString path;
    const QByteArray &bytes;
    // False: a file that is at the path, or comes there meanwhile, is left as it is.
    const bool replace;
    QByteArray folderName;
    QByteArray baseName;
    std::optional<struct stat> existing;
    int folder = -1;
    int file = -1;
    // The temporary's lock, held from its closing until it is renamed.
    int lockHolder = -1;
    // Set once the temporary has a name in the folder and until that name is renamed.
    QByteArray named;
    bool unnamed = false;
};

Saving::~Saving()
{
    if (!named.isEmpty())
        ::unlinkat(folder, named.constData(), 0);
    if (file >= 0)
        ::close(file);
    if (lockHolder >= 0)
        ::close(lockHolder);
    if (folder >= 0)
        ::close(folder);
}

SaveResult failedWith(Failure failure)
{
    return {SaveOutcome::Failed, saveFailureText(failure.problem, failure.errorNumber),
        failure.problem, failure.errorNumber};
}

SaveResult Saving::run()
{
    if (const Failure refused = examineTarget(); refused.problem != SaveProblem::None)
        return failedWith(refused);
    int failed = openFolder();
    if (failed == 0) {
        durable::removeLeftovers(
            folder, baseName, existing ? &*existing : nullptr, StaleAfterSeconds);
        failed = createTemporary();
    }
    if (failed == 0) {
        takeOverPermissions();
        failed = durable::writeAll(file, bytes);
    }
    if (failed == 0)
        failed = durable::syncFile(file);
    if (failed == 0)
        failed = nameTemporary();
    if (failed == 0)
        failed = closeTemporary();
    if (failed == 0)
        failed = replaceTarget();
    if (failed != 0)
        return failedWith(failureFor(failed));
    // The new bytes have replaced the old ones: whatever fails now, the save cannot be undone,
    // only told as not known to be on the medium.
    const int unsynced = durable::syncFolder(folder);
    const int unclosed = durable::closeFolder(std::exchange(folder, -1));
    if (const int problem = unsynced != 0 ? unsynced : unclosed; problem != 0) {
        const SaveProblem told = saveProblemFor(problem);
        return {SaveOutcome::SavedUnconfirmed, saveProblemText(told, problem), told, problem};
    }
    return {SaveOutcome::Saved, {}, SaveProblem::None, 0};
}

// Only a regular file is replaced, new or existing; a link is followed to the file it names,
// which is replaced in its own folder.
Failure Saving::examineTarget()
{
    if (path.isEmpty())
        return {SaveProblem::NoFolder, ENOENT};
    const QByteArray name = QFile::encodeName(path);
    struct stat target
    {
    };
    QByteArray real = name;
    if (::stat(name.constData(), &target) == 0) {
        if (!S_ISREG(target.st_mode))
            return {problemForKind(target.st_mode), 0};
        if (::access(name.constData(), W_OK) != 0)
            return {saveProblemFor(errno), errno};
        existing = target;
        if (char *resolved = ::realpath(name.constData(), nullptr)) {
            real = resolved;
            ::free(resolved);
        }
    } else {
        const int statError = errno;
        struct stat link
        {
        };
        if (statError == ENOENT && ::lstat(name.constData(), &link) == 0)
            return {SaveProblem::DanglingLink, 0};
        if (statError != ENOENT)
            return {saveProblemFor(statError), statError};
    }
    const QFileInfo info(QFile::decodeName(real));
    folderName = QFile::encodeName(info.absolutePath());
    baseName = QFile::encodeName(info.fileName());
    return {};
}

int Saving::openFolder()
{
    folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder < 0 ? errno : 0;
}

// Where the file system allows, the new bytes go into a file without a name, which vanishes
// with the process whatever happens to it; elsewhere into a recognisable hidden name.
int Saving::createTemporary()
{
    const int failed = durable::createUnnamed(folder, &file);
    if (failed == 0) {
        unnamed = true;
        return 0;
    }
    if (failed != EOPNOTSUPP && failed != EISDIR && failed != EINVAL)
        return failed;
    return durable::createNamed(folder, baseName, &file, &named);
}

// The new file takes the old one's permissions (and, where we may, its owner).
void Saving::takeOverPermissions()
{
    if (!existing)
        return;
    ::fchmod(file, existing->st_mode & 07777);
    if (::geteuid() == 0 && ::fchown(file, existing->st_uid, existing->st_gid) != 0)
        ::fchmod(file, existing->st_mode & 0777);
}

int Saving::nameTemporary()
{
    return unnamed ? durable::nameUnnamed(folder, file, baseName, &named) : 0;
}

// A failed close fails the save, before the old file is touched. A duplicate keeps the lock
// until the rename.
int Saving::closeTemporary()
{
    lockHolder = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    return durable::closeFile(std::exchange(file, -1));
}

int Saving::replaceTarget()
{
    if (const int failed = durable::renameInto(folder, named, baseName, replace); failed != 0)
        return failed;
    named.clear();
    // The card carries no trace of the save. Taken off only now, so that a save killed before
    // the rename leaves a marked copy; one killed in between leaves a mark for another name,
    // which no clean-up takes for this file's.
    if (lockHolder >= 0)
        durable::unmark(lockHolder);
    return 0;
}

Failure Saving::failureFor(int errorNumber) const
{
    // Only making the copy can fail for the folder's own sake; later steps work on our copy.
    const bool making = folder >= 0 && file < 0 && named.isEmpty();
    if (making) {
        if (const SaveProblem inFolder = refusedInOpenFolder(folder, errorNumber);
            inFolder != SaveProblem::None)
            return {inFolder, errorNumber};
    }
    if (const SaveProblem problem = saveProblemFor(errorNumber);
        problem != SaveProblem::SystemError)
        return {problem, errorNumber};
    if (const Failure found = diagnose(path, bytes.size()); found.problem != SaveProblem::None)
        return found;
    return {SaveProblem::SystemError, errorNumber};
}

} // namespace

SaveResult saveFile(const QString &path, const QByteArray &bytes)
{
    return Saving(path, bytes).run();
}

SaveResult saveNewFile(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return {
            SaveOutcome::Failed, saveProblemText(SaveProblem::Exists), SaveProblem::Exists, EEXIST};
    SaveResult result = Saving(path, bytes, false).run();
    if (result.outcome == SaveOutcome::Failed && QFileInfo::exists(path)) {
        result.problem = SaveProblem::Exists;
        result.reason = saveProblemText(SaveProblem::Exists);
    }
    return result;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const SaveResult result = saveFile(path, bytes);
    if (result.outcome == SaveOutcome::Saved)
        return true;
    if (error)
        *error = result.outcome == SaveOutcome::Failed ? result.reason
                                                       : unconfirmedReplaceText(result.reason);
    return false;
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

QByteArray temporaryNameFor(const QByteArray &baseName)
{
    return durable::temporaryName(baseName);
}

} // namespace sys
