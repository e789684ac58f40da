#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace sys {

// Who a file is and which version of it: a changed or replaced file gets another stamp.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

// True only for a regular file (or a link to one): a directory, a FIFO or a device is no file
// to read a picture from.
bool fileExists(const QString &path);

// The stamp of what the path names now (links followed), without opening it: never blocks.
std::optional<FileStamp> stampOf(const QString &path);

struct FileContents
{
    QByteArray bytes;
    FileStamp stamp;
};

// Opens first and then checks what was opened, so that a path swapped for a FIFO or a device in
// between cannot block: only a regular file of at most maxBytes is read, whole. The stamp is the
// opened file's own, taken before reading; nothing when the file cannot be read or changed
// while it was read.
std::optional<FileContents> readRegularFile(const QString &path, qint64 maxBytes);

// Replaces the file's whole content with the bytes, atomically and durably: true only once the
// bytes and the new name are on the medium. The bytes go to a temporary beside the file (one
// without a name where the file system allows, else ".<name>.namecard-XXXXXX"), synced before
// it replaces the file; a failed or interrupted write leaves any earlier file whole, and
// copies left by a process that died in mid-save are removed by the next save into the folder.
// Only a regular file is written, new or existing (also through a link); anything else is
// refused. An existing file keeps its permissions. On failure, returns false and tells why in
// error, in Chinese.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The reason told to the user for a failed write with this errno value; empty when there is
// no Chinese reason for it.
QString writeFailureReason(int errorNumber);

// True when both paths name one existing file: the same device and inode (links, hard links
// and other spellings of a path included), or the same canonical path.
bool sameFile(const QString &first, const QString &second);

} // namespace sys
