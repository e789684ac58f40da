#pragma once

#include <sys/types.h>

namespace sys {

// The extended attribute that marks a file as one of writeFile's unfinished copies; its value is
// the copy's own name in its folder.
inline constexpr char TemporaryAttribute[] = "user.namecard.temporary";

// The system calls through which saveFile and FolderSaver put a file on disk, one pointer each,
// so that a test can make any one step fail as a failing disk, a full one or a dying process
// would.
struct SaveCalls
{
    int (*openAt)(int folder, const char *name, int flags, mode_t mode);
    // Marks the unfinished copy as ours (TemporaryAttribute).
    int (*setAttribute)(int file, const char *name, const void *value, size_t size, int flags);
    ssize_t (*write)(int file, const void *data, size_t size);
    // The written bytes onto the medium.
    int (*syncFile)(int file);
    int (*linkAt)(int fromFolder, const char *from, int toFolder, const char *to, int flags);
    // The unfinished copy, before it replaces the file.
    int (*closeFile)(int file);
    int (*renameAt)(int fromFolder, const char *from, int toFolder, const char *to);
    // The new name onto the medium.
    int (*syncFolder)(int folder);
    // The folder, once the new name is in it.
    int (*closeFolder)(int folder);
    // Every written file of the file system that holds the open file onto the medium at once:
    // FolderSaver's one sync for a group.
    int (*syncFileSystem)(int file);
};

// The calls writeFile makes now. A test may replace some and puts the saved copy back.
SaveCalls &saveCalls();

// The calls of the system itself.
SaveCalls systemSaveCalls();

} // namespace sys
