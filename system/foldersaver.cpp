#include "foldersaver.h"

#include "savecalls.h"
#include "saveprotocol.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sys {

namespace {

QString failureText(int errorNumber)
{
    return saveFailureText(saveProblemFor(errorNumber), errorNumber);
}

} // namespace

FolderSaver::FolderSaver(const QString &folder, bool replace)
    : m_replace(replace)
{
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A run killed between naming a card's copy and renaming it over the old card leaves the
    // marked copy: this run's clean-up takes it, however young, unless a live save holds it.
    if (m_folder >= 0)
        durable::removeLeftovers(m_folder, {}, nullptr, 0);
}

FolderSaver::~FolderSaver()
{
    for (const Waiting &waiting : m_waiting)
        ::close(waiting.file);
    if (m_folder >= 0)
        ::close(m_folder);
}

bool FolderSaver::supported() const
{
    std::lock_guard guard(m_lock);
    return m_folder >= 0 && m_supported;
}

QString FolderSaver::add(const QString &name, const QByteArray &bytes, qint64 tag)
{
    int file = -1;
    if (const int failed = durable::createUnnamed(m_folder, &file); failed != 0) {
        if (failed == EOPNOTSUPP || failed == EISDIR || failed == EINVAL) {
            std::lock_guard guard(m_lock);
            m_supported = false;
        }
        return failureText(failed);
    }
    if (const int failed = durable::writeAll(file, bytes); failed != 0) {
        ::close(file);
        return failureText(failed);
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

// A card that replaces a file takes a marked name of its own first and is renamed over the file
// in one step: the old file stays whole until the new one is in its place. Whatever fails, no
// copy of ours keeps a name.
int FolderSaver::nameOne(const Waiting &waiting)
{
    if (!m_replace)
        return durable::linkAs(m_folder, waiting.file, waiting.name);
    QByteArray named;
    if (const int failed = durable::nameUnnamed(m_folder, waiting.file, waiting.name, &named);
        failed != 0)
        return failed;
    if (const int failed = durable::renameInto(m_folder, named, waiting.name, true); failed != 0) {
        ::unlinkat(m_folder, named.constData(), 0);
        return failed;
    }
    durable::unmark(waiting.file);
    return 0;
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
    int synced = saveCalls().syncFileSystem(m_folder) == 0 ? 0 : errno;
    if (synced != 0) {
        // Without a file system sync, each file on its own.
        synced = 0;
        for (const Waiting &waiting : group) {
            if (const int failed = durable::syncFile(waiting.file); failed != 0)
                synced = failed;
        }
    }
    bool anyNamed = false;
    for (const Waiting &waiting : group) {
        // As saveFile does, the file is closed before it has a name: a file system that tells of
        // bytes it failed to store only on closing fails the card before it shows. A duplicate
        // keeps the file open to be named.
        const int keeper = ::fcntl(waiting.file, F_DUPFD_CLOEXEC, 0);
        const int unkept = keeper < 0 ? errno : 0;
        int failed = synced;
        if (const int unclosed = durable::closeFile(waiting.file); failed == 0 && unclosed != 0)
            failed = unclosed;
        if (failed == 0)
            failed = keeper < 0 ? unkept : nameOne({keeper, waiting.name, waiting.tag});
        if (keeper >= 0)
            ::close(keeper);
        const bool named = failed == 0;
        anyNamed = anyNamed || named;
        const SaveProblem problem = failed == 0 ? SaveProblem::None : saveProblemFor(failed);
        outcomes.push_back({waiting.tag, QFile::decodeName(waiting.name),
            failed == 0 ? QString() : saveFailureText(problem, failed), problem, named});
    }
    // The names onto the medium as well; until then a file is counted as not saved.
    if (anyNamed) {
        if (const int unsynced = durable::syncFolder(m_folder); unsynced != 0) {
            const SaveProblem problem = saveProblemFor(unsynced);
            const QString reason = unconfirmedSaveText(saveFailureText(problem, unsynced));
            for (Outcome &outcome : outcomes) {
                if (outcome.inPlace && outcome.problem == SaveProblem::None) {
                    outcome.failure = reason;
                    outcome.problem = problem;
                }
            }
        }
    }
    return outcomes;
}

} // namespace sys
