#pragma once

#include <QString>

namespace cli {

// Why a path in a member list is refused.
enum class ListPathProblem {
    None,
    // An absolute path: a shared list would reach any file of the member's.
    Absolute,
    // A path through "..": out of the list's folder.
    ParentFolder,
    // A path that leads out of the list's folder through a symbolic link.
    OutsideFolder,
};

// A member list's files (avatars, templates) stay in the list's folder, so that a list shared
// by a team cannot draw a member's private picture into the cards. The file a path in the list
// names, relative to the list's folder: its canonical path when it is there (links resolved,
// so a link inside that leads outside is seen), the path joined to the folder when it is not
// (its reader tells that it is missing). Empty, with the problem, when the path leaves the
// folder; allowOutside takes any path, a relative one still from the list's folder.
QString fileInList(
    const QString &value, const QString &listFolder, bool allowOutside, ListPathProblem *problem);

} // namespace cli
