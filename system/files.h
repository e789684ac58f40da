#pragma once

#include "savemessages.h"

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

// At most count bytes of a regular file from offset (counted from its end when negative), opened
// as readRegularFile opens it (no FIFO or device holds the caller); empty when there is no such
// file.
QByteArray readFilePart(const QString &path, qint64 offset, qint64 count);

// Up to count bytes of an open file from at (an interrupted read goes on); fewer when the file
// ends first or a read fails.
QByteArray readBytesAt(int fd, qint64 at, qint64 count);

// What became of a save.
enum class SaveOutcome {
    // The new bytes are in place and on the medium.
    Saved,
    // The new bytes have replaced the file, but the folder could not be synced or closed: they
    // may not survive a power cut. The old content is gone.
    SavedUnconfirmed,
    // Nothing was replaced: any earlier file is whole.
    Failed,
};

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    // Why the save failed or is unconfirmed, in Chinese, made from problem; empty when saved.
    QString reason;
    // What code compares: None when saved.
    SaveProblem problem = SaveProblem::None;
    // The errno behind the problem, where there is one.
    int systemError = 0;
    bool inPlace() const { return outcome != SaveOutcome::Failed; }
};

// Replaces the file's whole content with the bytes, atomically and durably. The bytes go to a
// temporary beside the file (one without a name where the file system allows, else
// ".<name>.namecard-XXXXXX", marked as ours), synced and closed before it replaces the file; a
// failed or interrupted write leaves any earlier file whole, and marked copies left by a process
// that died in mid-save are removed by the next save into the folder. Only a regular file is
// written, new or existing (also through a link); anything else is refused. An existing file
// keeps its permissions.
SaveResult saveFile(const QString &path, const QByteArray &bytes);

// saveFile for a file that must not exist yet: a file at the path, there before or come
// meanwhile, is never replaced, and the save fails with SaveProblem::Exists.
SaveResult saveNewFile(const QString &path, const QByteArray &bytes);

// saveFile for callers that need only to know whether the bytes are safely on disk: true only
// when saved. Otherwise error tells why in Chinese, and that the new bytes are in place already
// when the save is unconfirmed.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The reason told to the user for a failed write with this errno value; empty when there is
// no Chinese reason for it.
QString writeFailureReason(int errorNumber);

// True when both paths name one existing file: the same device and inode (links, hard links
// and other spellings of a path included), or the same canonical path.
bool sameFile(const QString &first, const QString &second);

// A fresh name for an unfinished copy of the file baseName beside it, as saveFile names its own
// copies, so that the clean-up of a later save knows it.
QByteArray temporaryNameFor(const QByteArray &baseName);

} // namespace sys
