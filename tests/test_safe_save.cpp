// Saving writes only regular files, keeps their permissions, and tells in Chinese why it failed.

#include "files.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray name(const QString &path)
{
    return QFile::encodeName(path);
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(name(path).constData(), &info) == 0 ? info.st_mode : 0;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace

TEST(SafeSave, EveryUsualFailureHasAChineseReason)
{
    const struct
    {
        int errorNumber;
        const char *says;
    } table[] = {
        {ENOSPC, "磁盘已满"},
        {EDQUOT, "磁盘已满"},
        {EACCES, "权限"},
        {EPERM, "权限"},
        {EROFS, "只读"},
        {ENOENT, "文件夹不存在"},
        {ENAMETOOLONG, "文件名太长"},
        {EISDIR, "文件夹"},
        {ENOTDIR, "不是文件夹"},
    };
    for (const auto &row : table)
        EXPECT_TRUE(sys::writeFailureReason(row.errorNumber).contains(QString::fromUtf8(row.says)))
            << row.errorNumber;
    // Causes without a reason of their own get the system's text, added by writeFile.
    EXPECT_TRUE(sys::writeFailureReason(EXDEV).isEmpty());
}

TEST(SafeSave, OnlyRegularFilesAreWrittenAndTheRestIsRefusedWithAReason)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("old.bmp");
    ASSERT_TRUE(sys::writeFile(regular, "old"));
    const QString fifo = dir.filePath("fifo.bmp");
    ASSERT_EQ(::mkfifo(name(fifo).constData(), 0600), 0);
    const QString linkToFile = dir.filePath("link.bmp");
    ASSERT_TRUE(QFile::link(regular, linkToFile));
    const QString linkToFifo = dir.filePath("fifolink.bmp");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString linkToDevice = dir.filePath("null.bmp");
    ASSERT_TRUE(QFile::link("/dev/null", linkToDevice));
    const QString dangling = dir.filePath("dangling.bmp");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere/x.bmp"), dangling));
    const QString folder = dir.filePath("folder.bmp");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bmp"));

    // Written: a new file, an existing one, and through a link the file it names.
    ASSERT_TRUE(sys::writeFile(dir.filePath("new.bmp"), "card"));
    EXPECT_EQ(readFileBytes(dir.filePath("new.bmp")), "card");
    ASSERT_TRUE(sys::writeFile(linkToFile, "card"));
    EXPECT_TRUE(S_ISLNK(modeOf(linkToFile)));
    EXPECT_EQ(readFileBytes(regular), "card");

    const struct
    {
        QString path;
        const char *says;
    } refused[] = {
        {fifo, "管道"},
        {linkToFifo, "管道"},
        {linkToDevice, "设备"},
        {QString("/dev/null"), "设备"},
        {dangling, "链接"},
        {folder, "文件夹"},
        {dir.filePath("missing/card.bmp"), "文件夹不存在"},
        {regular + "/card.bmp", "不是文件夹"},
        {dir.filePath(QString(300, 'n') + ".bmp"), "文件名太长"},
    };
    for (const auto &row : refused) {
        QString error;
        EXPECT_FALSE(sys::writeFile(row.path, "card", &error)) << qPrintable(row.path);
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.says)))
            << qPrintable(row.path) << ": " << qPrintable(error);
        EXPECT_FALSE(error.contains("Unknown error")) << qPrintable(row.path);
    }
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
    EXPECT_TRUE(S_ISLNK(modeOf(dangling)));
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
    // Nothing was left behind by the refusals.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot)
                  .size(),
        8);
}

TEST(SafeSave, AnExistingFileKeepsItsPermissions)
{
    QTemporaryDir dir;
    for (mode_t mode : {0600, 0640, 0664, 0755}) {
        const QString path = dir.filePath(QString("card%1.bmp").arg(mode, 0, 8));
        ASSERT_TRUE(sys::writeFile(path, "old"));
        ASSERT_EQ(::chmod(name(path).constData(), mode), 0);
        ASSERT_TRUE(sys::writeFile(path, "new"));
        EXPECT_EQ(modeOf(path) & 07777, mode);
        EXPECT_EQ(readFileBytes(path), "new");
    }
    // A read-only file: root may replace it and it stays read-only; anyone else is told no.
    const QString readOnly = dir.filePath("readonly.bmp");
    ASSERT_TRUE(sys::writeFile(readOnly, "old"));
    ASSERT_EQ(::chmod(name(readOnly).constData(), 0444), 0);
    QString error;
    if (isRoot()) {
        EXPECT_TRUE(sys::writeFile(readOnly, "new", &error)) << qPrintable(error);
        EXPECT_EQ(modeOf(readOnly) & 07777, 0444u);
    } else {
        EXPECT_FALSE(sys::writeFile(readOnly, "new", &error));
        EXPECT_TRUE(error.contains("权限")) << qPrintable(error);
        EXPECT_EQ(readFileBytes(readOnly), "old");
    }
}

// A full disk and a read-only file system, each a small tmpfs in a mount namespace of a child
// process of its own. Needs root (or the right to make namespaces).
TEST(SafeSave, AFullDiskAndAReadOnlyFileSystemAreToldInChinese)
{
    QTemporaryDir dir;
    const QByteArray full = name(dir.filePath("full")), readOnly = name(dir.filePath("ro"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("full") && QDir(dir.path()).mkdir("ro"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", full.constData(), "tmpfs", 0, "size=64k") != 0
            || ::mount("tmpfs", readOnly.constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
            ::_exit(77);
        QString error;
        const QString onFull = QFile::decodeName(full) + "/card.bmp";
        if (sys::writeFile(onFull, QByteArray(1 << 20, 'x'), &error)
            || !error.contains(QStringLiteral("磁盘已满")) || QFile::exists(onFull))
            ::_exit(1);
        if (QDir(QFile::decodeName(full)).entryList(QDir::Files | QDir::Hidden).size() != 0)
            ::_exit(2); // A temporary file was left behind.
        if (sys::writeFile(QFile::decodeName(readOnly) + "/card.bmp", "card", &error)
            || !error.contains(QStringLiteral("只读")))
            ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no permission to mount a small file system here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: full disk not told, 2: file left, 3: read-only";
}
