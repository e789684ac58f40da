#include "foldersaver.h"

#include "files.h"
#include "savecalls.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sys {

namespace {

QString groupFailureReason(int errorNumber)
{
    const QString reason = writeFailureReason(errorNumber);
    return reason.isEmpty()
        ? QStringLiteral("写入失败（%1）").arg(QString::fromLocal8Bit(std::strerror(errorNumber)))
        : reason;
}

int writeWholeFile(int file, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(file, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        if (wrote == 0)
            return ENOSPC;
        done += wrote;
    }
    return 0;
}

bool folderSyncUnsupported(int errorNumber)
{
    return errorNumber == EINVAL || errorNumber == ENOTSUP || errorNumber == EOPNOTSUPP;
}

} // namespace

FolderSaver::FolderSaver(const QString &folder, bool replace)
    : m_replace(replace)
{
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderSaver::~FolderSaver()
{
    for (const Waiting &waiting : m_waiting)
        ::close(waiting.file);
    if (m_folder >= 0)
        ::close(m_folder);
}

QString FolderSaver::add(const QString &name, const QByteArray &bytes, qint64 tag)
{
    const int file = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file < 0) {
        const int error = errno;
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
            std::lock_guard guard(m_lock);
            m_supported = false;
        }
        return groupFailureReason(error);
    }
    if (const int error = writeWholeFile(file, bytes); error != 0) {
        ::close(file);
        return groupFailureReason(error);
    }
    std::lock_guard guard(m_lock);
    m_waiting.push_back({file, QFile::encodeName(name), tag});
    return {};
}

qsizetype FolderSaver::pending() const
{
    std::lock_guard guard(m_lock);
    return qsizetype(m_waiting.size());
}

std::vector<FolderSaver::Outcome> FolderSaver::commit()
{
    std::lock_guard committing(m_committing);
    std::vector<Waiting> group;
    {
        std::lock_guard guard(m_lock);
        group.swap(m_waiting);
    }
    std::vector<Outcome> outcomes;
    if (group.empty())
        return outcomes;
    // One sync for every file of the group: their bytes are on the medium before any has a name.
    int synced = ::syncfs(m_folder) == 0 ? 0 : errno;
    if (synced != 0) {
        // Without a file system sync, each file on its own.
        synced = 0;
        for (const Waiting &waiting : group) {
            if (::fdatasync(waiting.file) != 0 && !folderSyncUnsupported(errno))
                synced = errno;
        }
    }
    bool anyNamed = false;
    for (const Waiting &waiting : group) {
        int failed = synced;
        if (failed == 0) {
            // A card that replaces a file takes a name of its own first and is renamed over the
            // file in one step: the old file stays whole until the new one is in its place.
            const QByteArray linked = m_replace ? temporaryNameFor(waiting.name) : waiting.name;
            if (m_replace) {
                ::fsetxattr(
                    waiting.file, TemporaryAttribute, linked.constData(), size_t(linked.size()), 0);
            }
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(waiting.file);
            if (::linkat(
                    AT_FDCWD, self.constData(), m_folder, linked.constData(), AT_SYMLINK_FOLLOW)
                != 0) {
                failed = errno;
            } else if (m_replace
                && ::renameat(m_folder, linked.constData(), m_folder, waiting.name.constData())
                    != 0) {
                failed = errno;
                ::unlinkat(m_folder, linked.constData(), 0);
            }
        }
        if (::close(waiting.file) != 0 && failed == 0 && errno != EINTR)
            failed = errno;
        anyNamed = anyNamed || failed == 0;
        outcomes.push_back({waiting.tag, QFile::decodeName(waiting.name),
            failed == 0            ? QString()
                : failed == EEXIST ? QStringLiteral("文件已存在")
                                   : groupFailureReason(failed)});
    }
    // The names onto the medium as well; until then a file is counted as not saved.
    if (anyNamed && ::fsync(m_folder) != 0 && !folderSyncUnsupported(errno)) {
        const QString reason
            = QStringLiteral("名片已写入，但未能确认已写入磁盘：%1").arg(groupFailureReason(errno));
        for (Outcome &outcome : outcomes) {
            if (outcome.failure.isEmpty())
                outcome.failure = reason;
        }
    }
    return outcomes;
}

} // namespace sys
