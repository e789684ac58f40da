#include "saveprotocol.h"

#include "savecalls.h"

#include <QRandomGenerator>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sys::durable {

namespace {

// What the program names its unfinished copies: ".<name>.namecard-XXXXXX", hidden. The name
// only narrows the search: anyone may name a file like that, and a user's own file is never
// ours to delete. What makes a copy ours is TemporaryAttribute, which nothing but this program
// writes, and whose value is the copy's own name: the card a copy becomes (renamed into place)
// or a copy renamed by hand no longer matches. An extended attribute goes with the file itself,
// costs no second file, and survives the death of the process that set it. Where the file
// system keeps no such attributes, copies go unmarked and the clean-up removes nothing there: a
// hidden leftover is a smaller harm than a deleted file.
constexpr char TemporaryMark[] = ".namecard-";
constexpr int TemporaryRandomLength = 6;
// The target's name inside the temporary's stays short enough for any file system.
constexpr qsizetype TemporaryBaseLimit = 200;
// A huge folder is not searched to its end for old copies: a save must stay quick.
constexpr int LeftoverSearchLimit = 20000;
// Names tried before a name clash is given up as a failure.
constexpr int NameAttempts = 100;

QByteArray randomLetters()
{
    static constexpr char Letters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters(TemporaryRandomLength, Qt::Uninitialized);
    for (char &letter : letters)
        letter = Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
    return letters;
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

// Removes one copy left by a dead save, after checking it again through an open descriptor.
void removeIfLeftOver(int folder, const char *name, time_t newest, const struct stat *keeping)
{
    struct stat seen
    {
    };
    if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
        || seen.st_uid != ::geteuid() || seen.st_nlink != 1 || seen.st_mtim.tv_sec > newest
        || (keeping && sameInode(seen, *keeping)))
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

} // namespace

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

bool syncUnsupported(int errorNumber)
{
    return errorNumber == EINVAL || errorNumber == ENOTSUP || errorNumber == EOPNOTSUPP;
}

int createUnnamed(int folder, int *file)
{
    // Naming the file later goes through /proc/self/fd.
    if (::access("/proc/self/fd", X_OK) != 0)
        return EOPNOTSUPP;
    *file = saveCalls().openAt(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (*file < 0)
        return errno;
    // Held until the file is closed: tells another save's clean-up that it is alive.
    ::flock(*file, LOCK_EX | LOCK_NB);
    return 0;
}

int createNamed(int folder, const QByteArray &baseName, int *file, QByteArray *named)
{
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QByteArray name = temporaryName(baseName);
        *file = saveCalls().openAt(
            folder, name.constData(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0666);
        if (*file >= 0) {
            *named = name;
            mark(*file, name);
            ::flock(*file, LOCK_EX | LOCK_NB);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Where the mark cannot be set (a file system without extended attributes, one that is full),
// the copy goes unmarked and is simply never cleaned up: the save itself goes on.
void mark(int file, const QByteArray &name)
{
    saveCalls().setAttribute(file, TemporaryAttribute, name.constData(), size_t(name.size()), 0);
}

void unmark(int file)
{
    ::fremovexattr(file, TemporaryAttribute);
}

int writeAll(int file, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const ssize_t wrote
            = saveCalls().write(file, bytes.constData() + done, size_t(bytes.size() - done));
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
int syncFile(int file)
{
    return saveCalls().syncFile(file) == 0 || syncUnsupported(errno) ? 0 : errno;
}

int nameUnnamed(int folder, int file, const QByteArray &baseName, QByteArray *named)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QByteArray name = temporaryName(baseName);
        // Marked before it has a name, so that no named copy of ours is ever without its mark.
        mark(file, name);
        if (saveCalls().linkAt(
                AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            *named = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int linkAs(int folder, int file, const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file);
    return saveCalls().linkAt(
               AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW)
            == 0
        ? 0
        : errno;
}

int renameInto(int folder, const QByteArray &named, const QByteArray &baseName, bool replace)
{
    if (!replace) {
        // The check and the rename are one step: a file that came meanwhile stays.
        return ::renameat2(
                   folder, named.constData(), folder, baseName.constData(), RENAME_NOREPLACE)
                == 0
            ? 0
            : errno;
    }
    return saveCalls().renameAt(folder, named.constData(), folder, baseName.constData()) == 0
        ? 0
        : errno;
}

// The new name must survive a power cut as well as the bytes.
int syncFolder(int folder)
{
    return saveCalls().syncFolder(folder) == 0 || syncUnsupported(errno) ? 0 : errno;
}

// The descriptor is gone whatever close says (it is never closed twice), but an error is told:
// a file system may tell of bytes it failed to store only then (a network one above all).
int closeFile(int file)
{
    return saveCalls().closeFile(file) == 0 ? 0 : errno;
}

int closeFolder(int folder)
{
    return saveCalls().closeFolder(folder) == 0 ? 0 : errno;
}

void removeLeftovers(
    int folder, const QByteArray &keep, const struct stat *keeping, time_t minimumAge)
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    const time_t newest = ::time(nullptr) - minimumAge;
    int seen = 0;
    while (const dirent *entry = ::readdir(entries)) {
        if (++seen > LeftoverSearchLimit)
            break;
        // The file being saved is never a temporary, even when its name looks like one.
        if (isTemporaryName(entry->d_name) && keep != entry->d_name
            && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
            removeIfLeftOver(folder, entry->d_name, newest, keeping);
    }
    ::closedir(entries);
}

} // namespace sys::durable
