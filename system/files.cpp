#include "files.h"

#include "savecalls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

// A cause without a reason of its own: its number and symbolic name, never the system's
// English sentence inside a Chinese one.
QString systemErrorText(int errorNumber)
{
    const char *symbol = ::strerrorname_np(errorNumber);
    return QStringLiteral("系统错误 %1%2")
        .arg(errorNumber)
        .arg(symbol ? QStringLiteral("，%1").arg(QLatin1StringView(symbol)) : QString());
}

QString withSystemText(int errorNumber)
{
    return QStringLiteral("写入失败（%1）").arg(systemErrorText(errorNumber));
}

QString reasonOrSystemText(int errorNumber)
{
    const QString reason = writeFailureReason(errorNumber);
    return reason.isEmpty() ? withSystemText(errorNumber) : reason;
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
QString refusedInOpenFolder(int folder, int errorNumber)
{
    if (errorNumber != ENOENT && errorNumber != EACCES && errorNumber != EPERM)
        return {};
    if (isSystemView(folder))
        return QStringLiteral("那是系统的虚拟文件夹（如 /proc），不能在里面保存文件");
    struct stat info
    {
    };
    // A folder removed while it was open has no links left: then it is indeed gone.
    if (errorNumber == ENOENT && ::fstat(folder, &info) == 0 && info.st_nlink > 0)
        return QStringLiteral("那个文件夹不允许新建文件");
    return {};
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
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多，请关闭一些程序后再试");
    case EXDEV:
        return QStringLiteral("不能跨越不同的磁盘或分区替换文件");
    case EFBIG:
        return QStringLiteral("文件超出了那里允许的大小");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case EAGAIN:
    case EINTR:
        return QStringLiteral("系统暂时忙，请再试一次");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("那里的设备不在了");
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
        return QStringLiteral("网络上的文件夹没有应答");
    case EMLINK:
        return QStringLiteral("那里的文件数已达上限");
    case EINVAL:
        return QStringLiteral("那里的文件系统不接受这个文件名");
    case EOVERFLOW:
        return QStringLiteral("文件太大，系统处理不了");
    default:
        return {};
    }
}

namespace {

// What the program names its unfinished copies: ".<name>.namecard-XXXXXX", hidden. The name
// only narrows the search: anyone may name a file like that, and a user's own file is never
// ours to delete. What makes a copy ours is TemporaryAttribute, which nothing but this program
// writes, and whose value is the copy's own name: the card a copy becomes (renamed into place)
// or a copy renamed by hand no longer matches. An extended attribute
// goes with the file itself, costs no second file, and survives the death of the process that
// set it. Where the file system keeps no such attributes, copies go unmarked and the clean-up
// removes nothing there: a hidden leftover is a smaller harm than a deleted file.
constexpr char TemporaryMark[] = ".namecard-";
constexpr int TemporaryRandomLength = 6;
// The target's name inside the temporary's stays short enough for any file system.
constexpr qsizetype TemporaryBaseLimit = 200;
// A copy younger than this may belong to a save that is still running on a file system where
// locks do not reach across.
constexpr qint64 StaleAfterSeconds = 2;
// A huge folder is not searched to its end for old copies: a save must stay quick.
constexpr int StaleSearchLimit = 20000;

QByteArray randomLetters()
{
    static constexpr char Letters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters(TemporaryRandomLength, Qt::Uninitialized);
    for (char &letter : letters)
        letter = Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
    return letters;
}

QByteArray temporaryName(const QByteArray &baseName)
{
    return '.' + baseName.left(TemporaryBaseLimit) + TemporaryMark + randomLetters();
}

bool isTemporaryName(const char *name)
{
    const QByteArray text(name);
    const qsizetype mark = text.lastIndexOf(TemporaryMark);
    if (!text.startsWith('.') || mark < 1
        || text.size() != mark + qsizetype(sizeof TemporaryMark - 1) + TemporaryRandomLength)
        return false;
    for (const char letter : text.mid(mark + qsizetype(sizeof TemporaryMark - 1)))
        if (!std::isalnum(static_cast<unsigned char>(letter)))
            return false;
    return true;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the open file carries our mark for exactly this name.
bool markedAs(int file, const char *name)
{
    char value[NAME_MAX + 1];
    const ssize_t size = ::fgetxattr(file, TemporaryAttribute, value, sizeof value);
    return size > 0 && size_t(size) == std::strlen(name) && std::memcmp(value, name, size) == 0;
}

// Removes one copy left by a dead save: only a regular file of our user with a single name, old
// enough, marked by us as the temporary of that name, not locked by a save that is still writing
// it, and never the file being saved.
void removeIfStale(int folder, const char *name, time_t now, const struct stat *target)
{
    struct stat seen
    {
    };
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
        || seen.st_uid != ::geteuid() || seen.st_nlink != 1
        || seen.st_mtim.tv_sec > now - StaleAfterSeconds || (target && sameInode(seen, *target)))
        return;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int file = ::openat(folder, name, O_RDONLY | flags);
    if (file < 0)
        file = ::openat(folder, name, O_WRONLY | flags);
    if (file < 0)
        return;
    struct stat opened
    {
    };
    struct stat again
    {
    };
    if (::fstat(file, &opened) == 0 && sameInode(opened, seen) && markedAs(file, name)
        && ::flock(file, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(again, seen))
        ::unlinkat(folder, name, 0);
    ::close(file);
}

// One save, step by step. Nothing replaces the target before the new bytes are on the medium;
// whatever fails, the destructor leaves the folder as it was.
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
    QString examineTarget();
    int openFolder();
    void removeStaleTemporaries();
    int createTemporary();
    void mark(const QByteArray &name);
    void takeOverPermissions();
    int writeBytes();
    int syncBytes();
    int nameTemporary();
    int closeTemporary();
    int replaceTarget();
    int syncFolder();
    int closeFolder();
    QString reasonFor(int errorNumber) const;

    const QString path;
    const QByteArray &bytes;
    // False: a file that is at the path, or comes there meanwhile, is left as it is.
    const bool replace;
    const SaveCalls &calls = saveCalls();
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

SaveResult Saving::run()
{
    if (QString refused = examineTarget(); !refused.isEmpty())
        return {SaveOutcome::Failed, refused};
    int failed = openFolder();
    if (failed == 0) {
        removeStaleTemporaries();
        failed = createTemporary();
    }
    if (failed == 0) {
        takeOverPermissions();
        failed = writeBytes();
    }
    if (failed == 0)
        failed = syncBytes();
    if (failed == 0)
        failed = nameTemporary();
    if (failed == 0)
        failed = closeTemporary();
    if (failed == 0)
        failed = replaceTarget();
    if (failed != 0)
        return {SaveOutcome::Failed, reasonFor(failed)};
    // The new bytes have replaced the old ones: whatever fails now, the save cannot be undone,
    // only told as not known to be on the medium.
    const int unsynced = syncFolder();
    const int unclosed = closeFolder();
    if (const int problem = unsynced != 0 ? unsynced : unclosed; problem != 0) {
        const QString reason = writeFailureReason(problem);
        return {
            SaveOutcome::SavedUnconfirmed, reason.isEmpty() ? systemErrorText(problem) : reason};
    }
    return {SaveOutcome::Saved, {}};
}

// Only a regular file is replaced, new or existing; a link is followed to the file it names,
// which is replaced in its own folder.
QString Saving::examineTarget()
{
    if (path.isEmpty())
        return writeFailureReason(ENOENT);
    const QByteArray name = QFile::encodeName(path);
    struct stat target
    {
    };
    QByteArray real = name;
    if (::stat(name.constData(), &target) == 0) {
        if (!S_ISREG(target.st_mode))
            return reasonForKind(target.st_mode);
        if (::access(name.constData(), W_OK) != 0)
            return reasonOrSystemText(errno);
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
            return QStringLiteral("那是一个指向不存在之处的链接");
        if (statError != ENOENT)
            return reasonOrSystemText(statError);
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

void Saving::removeStaleTemporaries()
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    const time_t now = ::time(nullptr);
    int seen = 0;
    while (const dirent *entry = ::readdir(entries)) {
        if (++seen > StaleSearchLimit)
            break;
        // The file being saved is never a temporary, even when its name looks like one.
        if (isTemporaryName(entry->d_name) && baseName != entry->d_name
            && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
            removeIfStale(folder, entry->d_name, now, existing ? &*existing : nullptr);
    }
    ::closedir(entries);
}

// Where the file system allows, the new bytes go into a file without a name, which vanishes
// with the process whatever happens to it; elsewhere into a recognisable hidden name.
int Saving::createTemporary()
{
    const int flags = O_WRONLY | O_CLOEXEC;
    if (::access("/proc/self/fd", X_OK) == 0) {
        file = calls.openAt(folder, ".", O_TMPFILE | flags, 0666);
        if (file >= 0) {
            unnamed = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return errno;
        }
    }
    for (int attempt = 0; file < 0 && attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(baseName);
        file = calls.openAt(folder, name.constData(), O_CREAT | O_EXCL | O_NOFOLLOW | flags, 0666);
        if (file >= 0) {
            named = name;
            mark(named);
        } else if (errno != EEXIST)
            return errno;
    }
    if (file < 0)
        return EEXIST;
    // Held until the file is renamed or gone: tells another save's clean-up that it is alive.
    ::flock(file, LOCK_EX | LOCK_NB);
    return 0;
}

// Tells a later save's clean-up that a copy of this name is ours. Where the mark cannot be set
// (a file system without extended attributes, one that is full), the copy goes unmarked and is
// simply never cleaned up: the save itself goes on.
void Saving::mark(const QByteArray &name)
{
    calls.setAttribute(file, TemporaryAttribute, name.constData(), size_t(name.size()), 0);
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

int Saving::writeBytes()
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const ssize_t wrote
            = calls.write(file, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno != 0 ? errno : EIO;
        if (wrote == 0)
            return ENOSPC;
        done += wrote;
    }
    return 0;
}

// A failed sync means the bytes may never reach the medium: the save has failed. A file system
// that has no sync at all says so with EINVAL or ENOTSUP, and is taken as it is.
bool syncUnsupported(int errorNumber)
{
    return errorNumber == EINVAL || errorNumber == ENOTSUP || errorNumber == EOPNOTSUPP;
}

int Saving::syncBytes()
{
    return calls.syncFile(file) == 0 || syncUnsupported(errno) ? 0 : errno;
}

int Saving::nameTemporary()
{
    if (!unnamed)
        return 0;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(baseName);
        // Marked before it has a name, so that no named copy of ours is ever without its mark.
        mark(name);
        if (calls.linkAt(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            named = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// A file system may tell of bytes it failed to store only when the file is closed (a network
// one above all): a failed close fails the save, before the old file is touched. A duplicate
// keeps the lock until the rename.
int Saving::closeTemporary()
{
    lockHolder = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    const int closing = std::exchange(file, -1);
    return calls.closeFile(closing) == 0 ? 0 : errno;
}

int Saving::replaceTarget()
{
    if (!replace) {
        // The check and the rename are one step: a file that came meanwhile stays.
        if (::renameat2(folder, named.constData(), folder, baseName.constData(), RENAME_NOREPLACE)
            != 0)
            return errno;
    } else if (calls.renameAt(folder, named.constData(), folder, baseName.constData()) != 0)
        return errno;
    named.clear();
    // The card carries no trace of the save. Taken off only now, so that a save killed before
    // the rename leaves a marked copy; one killed in between leaves a mark for another name,
    // which no clean-up takes for this file's.
    if (lockHolder >= 0)
        ::fremovexattr(lockHolder, TemporaryAttribute);
    return 0;
}

// The new name must survive a power cut as well as the bytes. The card is in place by now, but
// a save that may yet vanish is not told as done.
int Saving::syncFolder()
{
    return calls.syncFolder(folder) == 0 || syncUnsupported(errno) ? 0 : errno;
}

// The descriptor is gone whatever close says (it is never closed twice), but an error is told.
int Saving::closeFolder()
{
    const int closing = std::exchange(folder, -1);
    return calls.closeFolder(closing) == 0 ? 0 : errno;
}

QString Saving::reasonFor(int errorNumber) const
{
    // Only making the copy can fail for the folder's own sake; later steps work on our copy.
    const bool making = folder >= 0 && file < 0 && named.isEmpty();
    QString reason = making ? refusedInOpenFolder(folder, errorNumber) : QString();
    if (reason.isEmpty())
        reason = writeFailureReason(errorNumber);
    if (reason.isEmpty())
        reason = diagnose(path, bytes.size());
    if (reason.isEmpty())
        reason = withSystemText(errorNumber);
    return reason;
}

} // namespace

SaveResult saveFile(const QString &path, const QByteArray &bytes)
{
    return Saving(path, bytes).run();
}

SaveResult saveNewFile(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return {SaveOutcome::Failed, QStringLiteral("文件已存在")};
    SaveResult result = Saving(path, bytes, false).run();
    if (result.outcome == SaveOutcome::Failed && QFileInfo::exists(path))
        result.reason = QStringLiteral("文件已存在");
    return result;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const SaveResult result = saveFile(path, bytes);
    if (result.outcome == SaveOutcome::Saved)
        return true;
    if (error)
        *error = result.outcome == SaveOutcome::Failed
            ? result.reason
            : QStringLiteral("新文件已替换原文件，但未能确认已写入磁盘：%1").arg(result.reason);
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
    return temporaryName(baseName);
}

} // namespace sys
