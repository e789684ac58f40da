#pragma once

#include <QString>

namespace sys {

// Why a save failed or is not confirmed, as code compares it; saveProblemText tells it.
enum class SaveProblem {
    None,
    // A file is at the path and was not to be replaced.
    Exists,
    NoRoom,
    NoPermission,
    ReadOnly,
    NoFolder,
    NotAFolderOnPath,
    NameTooLong,
    IsFolder,
    IsPipe,
    IsDevice,
    NotRegularFile,
    DanglingLink,
    LinkLoop,
    DeviceError,
    TooManyOpenFiles,
    AcrossDevices,
    TooLarge,
    Busy,
    NoMemory,
    TryAgain,
    DeviceGone,
    NetworkSilent,
    FolderFull,
    NameRefused,
    Overflow,
    // The kernel's own views (/proc, /sys): no file can be made there.
    SystemView,
    FolderRefusesNewFiles,
    // A system error with no reason of its own: told by its number and symbolic name.
    SystemError,
};

// The problem a failed system call's errno stands for; SystemError when none does.
SaveProblem saveProblemFor(int errorNumber);

// The text told to the user, in Chinese; errorNumber names the cause of a SystemError. Empty for
// None.
QString saveProblemText(SaveProblem problem, int errorNumber = 0);

// The same for a save that failed: a bare system error is told as a failed write.
QString saveFailureText(SaveProblem problem, int errorNumber = 0);

// What is told when the new bytes are in place but not known to be on the medium.
QString unconfirmedSaveText(const QString &reason);
// The same where the new file replaced an old one.
QString unconfirmedReplaceText(const QString &reason);

} // namespace sys
