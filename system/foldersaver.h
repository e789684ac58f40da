#pragma once

#include "savemessages.h"

#include <QByteArray>
#include <QString>
#include <mutex>
#include <vector>

namespace sys {

// Saves many new files into one folder durably, with one sync for a whole group instead of one
// per file: a batch of cards would otherwise wait on the disk for every card. Each file is
// written into an unnamed file in the folder (a crash leaves nothing of it); commit syncs the
// file system once, then gives each file its name and syncs the folder. A name therefore only
// ever shows a file whose bytes are on the medium: after a kill or a crash at any moment, each
// file is complete or absent. The steps are saveFile's (saveprotocol.h), through its calls.
//
// Where the folder's file system has no unnamed files, add says so (unsupported) and the caller
// saves with saveFile instead.
class FolderSaver
{
public:
    // replace: the new file takes a marked hidden name first and is renamed over an existing
    // file of the same name in one step, so the old one stays whole until then; otherwise the
    // name is refused. The marked copies that an earlier saver killed between those two steps
    // left in the folder are removed here.
    FolderSaver(const QString &folder, bool replace);
    ~FolderSaver();
    FolderSaver(const FolderSaver &) = delete;
    FolderSaver &operator=(const FolderSaver &) = delete;

    bool supported() const;

    // Writes the bytes into an unnamed file, to be named name at the next commit; tag comes back
    // with its outcome. Empty, or why the bytes could not be written (in Chinese). Safe on any
    // thread.
    QString add(const QString &name, const QByteArray &bytes, qint64 tag);

    // Files waiting for their name.
    qsizetype pending() const;

    struct Outcome
    {
        qint64 tag;
        QString name;
        // Empty when the file is on disk under its name; else why not, in Chinese.
        QString failure;
        // The same for code to compare: None when saved.
        SaveProblem problem = SaveProblem::None;
        // Under its name, though not known to be on the medium (the folder's sync failed).
        bool inPlace = false;
    };
    // Syncs, names and syncs the folder for every file added so far; each one's outcome. Safe on
    // any thread; two commits run one after the other.
    std::vector<Outcome> commit();

private:
    struct Waiting
    {
        int file;
        QByteArray name;
        qint64 tag;
    };

    int nameOne(const Waiting &waiting);

    int m_folder = -1;
    bool m_replace;
    bool m_supported = true;
    mutable std::mutex m_lock;
    std::mutex m_committing;
    std::vector<Waiting> m_waiting;
};

} // namespace sys
