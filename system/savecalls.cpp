/*
 * Builds the table of real system calls that saving goes through, and keeps one process-wide copy
 * that saveCalls hands out by reference, so a test can overwrite single entries and restore them
 * from systemSaveCalls.
 */
#include "savecalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sys {

SaveCalls systemSaveCalls()
{
    // The lambdas fill SaveCalls' fields in declaration order, so they must stay in the struct's
    // order; the paired fsync and close entries stay separate so one can fail without the other.
    return {
        [](int folder, const char *name, int flags, mode_t mode) {
            return ::openat(folder, name, flags, mode);
        },
        [](int file, const char *name, const void *value, size_t size, int flags) {
            return ::fsetxattr(file, name, value, size, flags);
        },
        [](int file, const void *data, size_t size) { return ::write(file, data, size); },
        [](int file) { return ::fsync(file); },
        [](int fromFolder, const char *from, int toFolder, const char *to, int flags) {
            return ::linkat(fromFolder, from, toFolder, to, flags);
        },
        [](int file) { return ::close(file); },
        [](int fromFolder, const char *from, int toFolder, const char *to) {
            return ::renameat(fromFolder, from, toFolder, to);
        },
        [](int folder) { return ::fsync(folder); },
        [](int folder) { return ::close(folder); },
        [](int file) { return ::syncfs(file); },
    };
}

SaveCalls &saveCalls()
{
    // Made once, on the first call.
    static SaveCalls calls = systemSaveCalls();
    return calls;
}

} // namespace sys
