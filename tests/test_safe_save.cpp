// Saving writes only regular files, keeps their permissions, and tells in Chinese why it failed.

#include "files.h"
#include "savecalls.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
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
        {EMFILE, "打开的文件太多"},
        {ENFILE, "打开的文件太多"},
        {EXDEV, "不同的磁盘"},
        {EIO, "读写设备时出错"},
        {EFBIG, "允许的大小"},
        {EBUSY, "占用"},
        {ENOMEM, "内存不足"},
        {ESTALE, "网络"},
        {ETIMEDOUT, "网络"},
        {EMLINK, "上限"},
    };
    for (const auto &row : table)
        EXPECT_TRUE(sys::writeFailureReason(row.errorNumber).contains(QString::fromUtf8(row.says)))
            << row.errorNumber;
    // A rare cause has no reason of its own: writeFile then gives its number and symbolic
    // name, never the system's English sentence.
    EXPECT_TRUE(sys::writeFailureReason(ENOTUNIQ).isEmpty());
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

namespace {

// Every step of a save made to fail in turn, through the calls writeFile makes.
int injected = 0;
sys::SaveCalls failing(const char *step)
{
    sys::SaveCalls calls = sys::systemSaveCalls();
    const QByteArray which(step);
    if (which == "open")
        calls.openAt = [](int, const char *, int, mode_t) {
            return (errno = injected), -1;
        };
    if (which == "write")
        calls.write = [](int, const void *, size_t) -> ssize_t {
            return (errno = injected), -1;
        };
    if (which == "write nothing")
        calls.write = [](int, const void *, size_t) -> ssize_t {
            return 0;
        };
    if (which == "sync")
        calls.syncFile = [](int) {
            return (errno = injected), -1;
        };
    if (which == "link")
        calls.linkAt = [](int, const char *, int, const char *, int) {
            return (errno = injected), -1;
        };
    if (which == "rename")
        calls.renameAt = [](int, const char *, int, const char *) {
            return (errno = injected), -1;
        };
    if (which == "sync folder")
        calls.syncFolder = [](int) {
            return (errno = injected), -1;
        };
    return calls;
}

// Saves through the hidden-name route, as on a file system without unnamed files.
sys::SaveCalls withoutUnnamedFiles(sys::SaveCalls calls)
{
    static decltype(calls.openAt) inner;
    inner = calls.openAt;
    calls.openAt = [](int folder, const char *name, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE)
            return (errno = EOPNOTSUPP), -1;
        return inner(folder, name, flags, mode);
    };
    return calls;
}

// Puts the system's calls back however a test ends.
struct SaveCallsScope
{
    sys::SaveCalls saved = sys::saveCalls();
    explicit SaveCallsScope(const sys::SaveCalls &calls) { sys::saveCalls() = calls; }
    ~SaveCallsScope() { sys::saveCalls() = saved; }
};

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

// A failing disk, a full one, a pulled stick, a process out of files: the save is told as
// failed, in Chinese, while the old card is still there byte for byte and nothing is left over.
// Counts the sync failures above all, which used to be told as a save.
TEST(SafeSave, AFailureAtAnyStepIsToldAndLeavesTheOldCardWhole)
{
    const struct
    {
        const char *step;
        int errorNumber;
        const char *says;
    } table[] = {
        {"open", EMFILE, "打开的文件太多"},
        {"open", EACCES, "权限"},
        {"open", ENOSPC, "磁盘已满"},
        {"write", ENOSPC, "磁盘已满"},
        {"write", EDQUOT, "磁盘已满"},
        {"write", EIO, "读写设备时出错"},
        {"write nothing", 0, "磁盘已满"},
        {"sync", EIO, "读写设备时出错"},
        {"sync", ENOSPC, "磁盘已满"},
        {"sync", EDQUOT, "磁盘已满"},
        {"link", ENOSPC, "磁盘已满"},
        {"link", EMLINK, "上限"},
        {"rename", EXDEV, "不同的磁盘"},
        {"rename", EIO, "读写设备时出错"},
        {"rename", ENOTUNIQ, "系统错误"},
    };
    const QByteArray oldCard(5000, 'o');
    int told = 0, cases = 0;
    for (const bool unnamedFiles : {true, false}) {
        for (const auto &row : table) {
            if (!unnamedFiles && QByteArray(row.step) == "link")
                continue; // The hidden-name route makes no link.
            ++cases;
            QTemporaryDir dir;
            const QString card = dir.filePath("card.bmp");
            ASSERT_TRUE(sys::writeFile(card, oldCard));
            injected = row.errorNumber;
            const sys::SaveCalls calls = failing(row.step);
            SaveCallsScope scope(unnamedFiles ? calls : withoutUnnamedFiles(calls));
            QString error;
            const bool saved = sys::writeFile(card, QByteArray(6000, 'n'), &error);
            const QString where
                = QString("%1 %2 %3").arg(row.step).arg(row.errorNumber).arg(unnamedFiles);
            EXPECT_FALSE(saved) << qPrintable(where);
            EXPECT_TRUE(error.contains(QString::fromUtf8(row.says)))
                << qPrintable(where) << ": " << qPrintable(error);
            EXPECT_FALSE(error.contains(QRegularExpression("[a-z]{3}")))
                << qPrintable(where) << ": " << qPrintable(error);
            EXPECT_EQ(readFileBytes(card), oldCard) << qPrintable(where);
            EXPECT_EQ(folderEntries(dir.path()), QStringList {"card.bmp"}) << qPrintable(where);
            told += !saved && readFileBytes(card) == oldCard
                && folderEntries(dir.path()) == QStringList {"card.bmp"};
        }
    }
    EXPECT_EQ(told, cases);
    RecordProperty("told with the old card whole", told);
    RecordProperty("cases", cases);
}

// A file system that has no sync at all is no failing disk; a folder whose new name does not
// reach the medium is: the card is in place then, but the save is not told as done.
TEST(SafeSave, AFileSystemWithoutSyncSavesAndAFailedFolderSyncIsTold)
{
    for (const int unsupported : {EINVAL, ENOTSUP}) {
        for (const char *step : {"sync", "sync folder"}) {
            QTemporaryDir dir;
            const QString card = dir.filePath("card.bmp");
            ASSERT_TRUE(sys::writeFile(card, "old"));
            injected = unsupported;
            SaveCallsScope scope(failing(step));
            QString error;
            EXPECT_TRUE(sys::writeFile(card, "new", &error)) << step << ": " << qPrintable(error);
            EXPECT_EQ(readFileBytes(card), "new");
        }
    }
    QTemporaryDir dir;
    const QString card = dir.filePath("card.bmp");
    injected = EIO;
    SaveCallsScope scope(failing("sync folder"));
    QString error;
    EXPECT_FALSE(sys::writeFile(card, "new", &error));
    EXPECT_TRUE(error.contains("读写设备时出错")) << qPrintable(error);
    EXPECT_EQ(folderEntries(dir.path()), QStringList {"card.bmp"});
}

namespace {

// Runs one save in a child process that dies by SIGKILL at the given step.
void saveAndDieAt(const QString &card, const char *step, bool unnamedFiles)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sys::SaveCalls calls = sys::systemSaveCalls();
        if (QByteArray(step) == "write")
            calls.write = [](int, const void *, size_t) -> ssize_t {
                return ::raise(SIGKILL);
            };
        else
            calls.renameAt = [](int, const char *, int, const char *) {
                return ::raise(SIGKILL);
            };
        sys::saveCalls() = unnamedFiles ? calls : withoutUnnamedFiles(calls);
        sys::writeFile(card, "new");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

void makeOld(const QString &path)
{
    const struct timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// A process killed in mid-save leaves the old card, and what copy it leaves behind is taken
// away by the next save into that folder.
TEST(SafeSave, ACopyLeftByAKilledSaveIsGoneAfterTheNextSave)
{
    int leftAfterKill = 0, leftAfterNextSave = 0;
    for (const bool unnamedFiles : {true, false}) {
        for (const char *step : {"write", "rename"}) {
            QTemporaryDir dir;
            const QString card = dir.filePath("card.bmp");
            ASSERT_TRUE(sys::writeFile(card, "old"));
            saveAndDieAt(card, step, unnamedFiles);
            EXPECT_EQ(readFileBytes(card), "old");
            const QStringList left = folderEntries(dir.path());
            leftAfterKill += int(left.size()) - 1;
            for (const QString &entry : left) {
                if (entry == "card.bmp")
                    continue;
                EXPECT_TRUE(entry.startsWith(".card.bmp.namecard-")) << qPrintable(entry);
                makeOld(dir.filePath(entry));
            }
            // Into the same folder, another file: the clean-up is the folder's, not the name's.
            ASSERT_TRUE(sys::writeFile(dir.filePath("other.bmp"), "other"));
            leftAfterNextSave += int(folderEntries(dir.path()).size()) - 2;
            EXPECT_EQ(folderEntries(dir.path()), (QStringList {"card.bmp", "other.bmp"}))
                << step << " " << unnamedFiles;
        }
    }
    // Only the hidden-name route leaves a copy behind a kill in mid-write.
    EXPECT_LE(leftAfterKill, 3);
    EXPECT_EQ(leftAfterNextSave, 0);
    RecordProperty("left after a kill", leftAfterKill);
}

// The clean-up takes only what is plainly a dead save's copy: a regular file of ours, with our
// hidden name, one link, old, and not locked by a live save.
TEST(SafeSave, TheCleanUpLeavesAlonePathsThatAreNotADeadSavesCopy)
{
    QTemporaryDir dir;
    const QString stale = dir.filePath(".a.bmp.namecard-Ab3dE9");
    ASSERT_TRUE(sys::writeFile(stale, "stale"));
    makeOld(stale);
    const QStringList kept = {
        ".b.bmp.namecard-Ab3dE9", // young: a save that may still be going on
        ".c.bmp.namecard-Ab3dE", // not our name
        ".d.bmp.namecard-Ab3d_9",
        "e.bmp.namecard-Ab3dE9",
        ".f.bmp.namecard-XXXXXX.bmp",
        ".g.bmp.namecard-Locked", // held by a live save
        ".h.bmp.namecard-Linked", // a second name of some other file
        "h.bmp",
    };
    for (const QString &entry : kept)
        ASSERT_TRUE(sys::writeFile(dir.filePath(entry), "keep"));
    for (const QString &entry : kept.mid(1))
        makeOld(dir.filePath(entry));
    ASSERT_EQ(::unlink(name(dir.filePath(".h.bmp.namecard-Linked")).constData()), 0);
    ASSERT_EQ(::link(name(dir.filePath("h.bmp")).constData(),
                  name(dir.filePath(".h.bmp.namecard-Linked")).constData()),
        0);
    const QString folder = dir.filePath(".i.bmp.namecard-Folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir(".i.bmp.namecard-Folder"));
    const QString link = dir.filePath(".j.bmp.namecard-LinkTo");
    ASSERT_TRUE(QFile::link(dir.filePath("h.bmp"), link));
    const int held = ::open(name(dir.filePath(".g.bmp.namecard-Locked")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(sys::writeFile(dir.filePath("card.bmp"), "card"));
    ::close(held);
    EXPECT_FALSE(QFile::exists(stale));
    for (const QString &entry : kept)
        EXPECT_EQ(readFileBytes(dir.filePath(entry)), "keep") << qPrintable(entry);
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
}
