/*
 * Turns an errno into a SaveProblem and a SaveProblem into the Chinese sentence shown to the user;
 * saveFailureText and the two unconfirmed texts build their messages on that sentence. Several
 * errno values share one problem, and some problems (IsPipe, IsDevice, NotRegularFile,
 * DanglingLink, SystemView, FolderRefusesNewFiles) never come from saveProblemFor: only code that
 * chooses them itself can produce them.
 */
#include "savemessages.h"

#include <cerrno>
#include <cstring>

namespace sys {

// Never returns None: an errno of zero, or any number without a case below, gives SystemError,
// whose text then names the number itself.
SaveProblem saveProblemFor(int errorNumber)
{
    switch (errorNumber) {
    case EEXIST:
        return SaveProblem::Exists;
    // Both a full disk and a used-up quota leave no room for the user, so they read alike.
    case ENOSPC:
    case EDQUOT:
        return SaveProblem::NoRoom;
    case EACCES:
    case EPERM:
        return SaveProblem::NoPermission;
    case EROFS:
        return SaveProblem::ReadOnly;
    case ENOENT:
        return SaveProblem::NoFolder;
    case ENOTDIR:
        return SaveProblem::NotAFolderOnPath;
    case ENAMETOOLONG:
        return SaveProblem::NameTooLong;
    case EISDIR:
        return SaveProblem::IsFolder;
    case ELOOP:
        return SaveProblem::LinkLoop;
    case EIO:
        return SaveProblem::DeviceError;
    case EMFILE:
    case ENFILE:
        return SaveProblem::TooManyOpenFiles;
    case EXDEV:
        return SaveProblem::AcrossDevices;
    case EFBIG:
        return SaveProblem::TooLarge;
    case EBUSY:
    case ETXTBSY:
        return SaveProblem::Busy;
    case ENOMEM:
        return SaveProblem::NoMemory;
    // Both mean that the same step may succeed if it is simply repeated.
    case EAGAIN:
    case EINTR:
        return SaveProblem::TryAgain;
    case ENXIO:
    case ENODEV:
        return SaveProblem::DeviceGone;
    // Failures of a file system across a network, told as one silence since the user cannot act on
    // the difference.
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
        return SaveProblem::NetworkSilent;
    case EMLINK:
        return SaveProblem::FolderFull;
    // Every EINVAL is taken as a refused name, whichever call returned it.
    case EINVAL:
        return SaveProblem::NameRefused;
    case EOVERFLOW:
        return SaveProblem::Overflow;
    default:
        return SaveProblem::SystemError;
    }
}

QString saveProblemText(SaveProblem problem, int errorNumber)
{
    switch (problem) {
    case SaveProblem::None:
        return {};
    case SaveProblem::Exists:
        return QStringLiteral("文件已存在");
    case SaveProblem::NoRoom:
        return QStringLiteral("磁盘已满，没有足够的空间");
    case SaveProblem::NoPermission:
        return QStringLiteral("没有写入那里的权限");
    case SaveProblem::ReadOnly:
        return QStringLiteral("那里的文件系统是只读的");
    case SaveProblem::NoFolder:
        return QStringLiteral("文件夹不存在");
    case SaveProblem::NotAFolderOnPath:
        return QStringLiteral("路径中的一段不是文件夹");
    case SaveProblem::NameTooLong:
        return QStringLiteral("文件名太长");
    case SaveProblem::IsFolder:
        return QStringLiteral("那里是一个同名的文件夹");
    case SaveProblem::IsPipe:
        return QStringLiteral("那不是普通文件，而是一个管道或套接字");
    case SaveProblem::IsDevice:
        return QStringLiteral("那不是普通文件，而是一个设备");
    case SaveProblem::NotRegularFile:
        return QStringLiteral("那不是普通文件");
    case SaveProblem::DanglingLink:
        return QStringLiteral("那是一个指向不存在之处的链接");
    case SaveProblem::LinkLoop:
        return QStringLiteral("链接一环套一环，找不到真正的文件");
    case SaveProblem::DeviceError:
        return QStringLiteral("读写设备时出错");
    case SaveProblem::TooManyOpenFiles:
        return QStringLiteral("打开的文件太多，请关闭一些程序后再试");
    case SaveProblem::AcrossDevices:
        return QStringLiteral("不能跨越不同的磁盘或分区替换文件");
    case SaveProblem::TooLarge:
        return QStringLiteral("文件超出了那里允许的大小");
    case SaveProblem::Busy:
        return QStringLiteral("文件正被占用");
    case SaveProblem::NoMemory:
        return QStringLiteral("内存不足");
    case SaveProblem::TryAgain:
        return QStringLiteral("系统暂时忙，请再试一次");
    case SaveProblem::DeviceGone:
        return QStringLiteral("那里的设备不在了");
    case SaveProblem::NetworkSilent:
        return QStringLiteral("网络上的文件夹没有应答");
    case SaveProblem::FolderFull:
        return QStringLiteral("那里的文件数已达上限");
    case SaveProblem::NameRefused:
        return QStringLiteral("那里的文件系统不接受这个文件名");
    case SaveProblem::Overflow:
        return QStringLiteral("文件太大，系统处理不了");
    case SaveProblem::SystemView:
        return QStringLiteral("那是系统的虚拟文件夹（如 /proc），不能在里面保存文件");
    case SaveProblem::FolderRefusesNewFiles:
        return QStringLiteral("那个文件夹不允许新建文件");
    // For E2BIG, for example, the text is 系统错误 followed by its number, a full-width comma and
    // E2BIG; a number the C library has no symbolic name for, or zero, leaves out the comma and
    // the name.
    case SaveProblem::SystemError: {
        // Its number and symbolic name, never the system's English sentence inside a Chinese
        // one.
        const char *symbol = errorNumber != 0 ? ::strerrorname_np(errorNumber) : nullptr;
        return QStringLiteral("系统错误 %1%2")
            .arg(errorNumber)
            .arg(symbol ? QStringLiteral("，%1").arg(QLatin1StringView(symbol)) : QString());
    }
    }
    // Reached only by a value outside the enumeration, since every enumerator returns above; it
    // gets empty text.
    return {};
}

QString saveFailureText(SaveProblem problem, int errorNumber)
{
    const QString text = saveProblemText(problem, errorNumber);
    // Only a bare system error is framed as a failed write, so SystemError with errno 0 reads
    // 写入失败（系统错误 0）; every other problem's sentence is returned unchanged.
    return problem == SaveProblem::SystemError ? QStringLiteral("写入失败（%1）").arg(text) : text;
}

QString unconfirmedSaveText(const QString &reason)
{
    // The reason goes after the colon, whole, with nothing trimmed or translated.
    return QStringLiteral("名片已写入，但未能确认已写入磁盘：%1").arg(reason);
}

QString unconfirmedReplaceText(const QString &reason)
{
    return QStringLiteral("新文件已替换原文件，但未能确认已写入磁盘：%1").arg(reason);
}

} // namespace sys
