#pragma once

// The steps of a durable save, shared by saveFile (one file) and FolderSaver (a group of files
// with one sync): a temporary in the target's folder, the bytes written and synced, a marked
// name for it, the rename into place and the folder's sync. Every step goes through saveCalls(),
// so that a test can make any of them fail. Each step returns 0 or the errno that stopped it.

#include <QByteArray>
#include <ctime>
#include <sys/stat.h>

namespace sys::durable {

// A hidden name for an unfinished copy of baseName: ".<name>.namecard-XXXXXX".
QByteArray temporaryName(const QByteArray &baseName);
bool isTemporaryName(const char *name);

// True when an errno from a sync says only that the file system has no sync.
bool syncUnsupported(int errorNumber);

// A file without a name in the folder, which vanishes with the process whatever happens to it.
// EOPNOTSUPP, EISDIR or EINVAL: the file system has none (nor has a system without /proc).
int createUnnamed(int folder, int *file);

// A new file of a hidden marked name in the folder, for file systems without unnamed files.
int createNamed(int folder, const QByteArray &baseName, int *file, QByteArray *named);

// Marks the open file as the unfinished copy called name.
void mark(int file, const QByteArray &name);
// Takes the mark off a copy that has become the file it was made for.
void unmark(int file);

// Every byte, retrying an interrupted write; a write that makes no progress is a full disk.
int writeAll(int file, const QByteArray &bytes);

// The written bytes onto the medium; a file system without sync is taken as it is.
int syncFile(int file);

// Gives the unnamed file a marked hidden name of its own in the folder.
int nameUnnamed(int folder, int file, const QByteArray &baseName, QByteArray *named);

// Gives the unnamed file the final name itself, failing with EEXIST on a file already there.
int linkAs(int folder, int file, const QByteArray &name);

// The named copy becomes the file: over an existing one in one step, or only where none is.
int renameInto(int folder, const QByteArray &named, const QByteArray &baseName, bool replace);

// The new names onto the medium.
int syncFolder(int folder);

int closeFile(int file);
int closeFolder(int folder);

// Removes the unfinished copies that dead saves left in the folder: files of our hidden name,
// marked as that name's copy, of our user, with one link, at least minimumAge seconds old and
// not locked by a live save; never keep's name nor the file keeping (when given).
void removeLeftovers(
    int folder, const QByteArray &keep, const struct stat *keeping, time_t minimumAge);

} // namespace sys::durable
