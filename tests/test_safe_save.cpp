// Saving writes only regular files, keeps their permissions, and tells in Chinese why it failed.

#include "files.h"
#include "foldersaver.h"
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
#include <sys/xattr.h>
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
        // Folders that exist, where the kernel makes no file for anyone.
        {QString("/proc/namecard.bmp"), "系统的虚拟文件夹"},
        {QString("/sys/namecard.bmp"), "系统的虚拟文件夹"},
    };
    for (const auto &row : refused) {
        QString error;
        EXPECT_FALSE(sys::writeFile(row.path, "card", &error)) << qPrintable(row.path);
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.says)))
            << qPrintable(row.path) << ": " << qPrintable(error);
        EXPECT_FALSE(error.contains("Unknown error")) << qPrintable(row.path);
        if (row.path.startsWith("/proc") || row.path.startsWith("/sys")) {
            EXPECT_FALSE(error.contains("不存在") || error.contains("权限")) << qPrintable(error);
        }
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
    if (which == "sync") {
        calls.syncFile = [](int) {
            return (errno = injected), -1;
        };
        calls.syncFileSystem = [](int) {
            return (errno = injected), -1;
        };
    }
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
    // A failing close has closed the descriptor all the same, as the system's does.
    if (which == "close")
        calls.closeFile = [](int file) {
            ::close(file);
            return (errno = injected), -1;
        };
    if (which == "close folder")
        calls.closeFolder = [](int folder) {
            ::close(folder);
            return (errno = injected), -1;
        };
    if (which == "mark")
        calls.setAttribute = [](int, const char *, const void *, size_t, int) {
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
        {"close", EIO, "读写设备时出错"},
        {"close", EDQUOT, "磁盘已满"},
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

// Once the new card has replaced the old one, a folder that cannot be synced or closed does not
// make the save a failure: the card is in place, and told as not known to be on the disk.
TEST(SafeSave, AFolderNotSyncedOrClosedLeavesTheNewCardInPlaceButUnconfirmed)
{
    const struct
    {
        const char *step;
        int errorNumber;
        const char *says;
    } table[] = {
        {"sync folder", EIO, "读写设备时出错"},
        {"sync folder", ENOSPC, "磁盘已满"},
        {"sync folder", ENOTUNIQ, "系统错误"},
        {"close folder", EIO, "读写设备时出错"},
    };
    for (const bool unnamedFiles : {true, false}) {
        for (const auto &row : table) {
            const QString where
                = QString("%1 %2 %3").arg(row.step).arg(row.errorNumber).arg(unnamedFiles);
            QTemporaryDir dir;
            const QString card = dir.filePath("card.bmp");
            ASSERT_TRUE(sys::writeFile(card, "old"));
            injected = row.errorNumber;
            const sys::SaveCalls calls = failing(row.step);
            SaveCallsScope scope(unnamedFiles ? calls : withoutUnnamedFiles(calls));

            const sys::SaveResult result = sys::saveFile(card, "new");
            EXPECT_EQ(result.outcome, sys::SaveOutcome::SavedUnconfirmed) << qPrintable(where);
            EXPECT_TRUE(result.inPlace()) << qPrintable(where);
            EXPECT_TRUE(result.reason.contains(QString::fromUtf8(row.says)))
                << qPrintable(where) << ": " << qPrintable(result.reason);
            EXPECT_FALSE(result.reason.contains(QRegularExpression("[a-z]{3}|写入失败")))
                << qPrintable(where) << ": " << qPrintable(result.reason);
            EXPECT_EQ(readFileBytes(card), "new") << qPrintable(where);
            EXPECT_EQ(folderEntries(dir.path()), QStringList {"card.bmp"}) << qPrintable(where);

            // The plain answer is no, with the truth in its words.
            QString error;
            EXPECT_FALSE(sys::writeFile(card, "newer", &error)) << qPrintable(where);
            EXPECT_TRUE(error.contains("已替换") && error.contains("未能确认"))
                << qPrintable(where) << ": " << qPrintable(error);
            EXPECT_EQ(readFileBytes(card), "newer") << qPrintable(where);
        }
    }
    QTemporaryDir dir;
    const sys::SaveResult saved = sys::saveFile(dir.filePath("card.bmp"), "card");
    EXPECT_EQ(saved.outcome, sys::SaveOutcome::Saved);
    EXPECT_TRUE(saved.reason.isEmpty());
}

namespace {

// True where the folder's file system keeps the mark that tells the program's own copies.
bool marksWork(const QString &folder)
{
    const QString probe = QDir(folder).filePath("mark-probe");
    if (!sys::writeFile(probe, "probe"))
        return false;
    const bool works = ::setxattr(name(probe).constData(), sys::TemporaryAttribute, "x", 1, 0) == 0;
    QFile::remove(probe);
    return works;
}

// Gives a planted file the mark of the program's copy of that name.
void markAsCopy(const QString &path)
{
    const QByteArray base = name(QFileInfo(path).fileName());
    ASSERT_EQ(::setxattr(name(path).constData(), sys::TemporaryAttribute, base.constData(),
                  size_t(base.size()), 0),
        0);
}

bool carriesMark(const QString &path)
{
    char value[300];
    return ::getxattr(name(path).constData(), sys::TemporaryAttribute, value, sizeof value) >= 0;
}

// Runs one save in a child process that dies by SIGKILL at the given step.
void saveAndDieAt(const QString &card, const char *step, bool unnamedFiles, bool marks = true)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sys::SaveCalls calls
            = marks ? sys::systemSaveCalls() : (injected = ENOTSUP, failing("mark"));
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

// The copy a save of the card leaves when it is killed in mid-write, made as the program makes
// it (through the hidden-name route, which leaves one).
QString leaveCopy(const QString &card, bool marks = true)
{
    const QString folder = QFileInfo(card).absolutePath();
    const QStringList before = folderEntries(folder);
    saveAndDieAt(card, "write", false, marks);
    QStringList added = folderEntries(folder);
    for (const QString &entry : before)
        added.removeAll(entry);
    EXPECT_EQ(added.size(), 1);
    return added.isEmpty() ? QString() : QDir(folder).filePath(added.front());
}

TEST(SafeSave, ANewFileSaveNeverReplacesAFileThatIsThere)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("card.png"));
    ASSERT_TRUE(sys::writeFile(path, "old"));
    const sys::SaveResult refused = sys::saveNewFile(path, "new");
    EXPECT_EQ(refused.outcome, sys::SaveOutcome::Failed);
    EXPECT_EQ(refused.reason, QStringLiteral("文件已存在"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    const QString fresh = folder.filePath(QStringLiteral("fresh.png"));
    EXPECT_EQ(sys::saveNewFile(fresh, "new").outcome, sys::SaveOutcome::Saved);
    // Nothing but the two cards: no copy is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(FolderSaver, NamesFilesOnlyOnCommitAndReplacesOnlyWhenAsked)
{
    QTemporaryDir folder;
    ASSERT_TRUE(sys::writeFile(folder.filePath(QStringLiteral("taken.png")), "old"));
    const auto files = [&] {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    {
        sys::FolderSaver saver(folder.path(), false);
        if (!saver.supported())
            GTEST_SKIP() << "no unnamed files here";
        EXPECT_TRUE(saver.add(QStringLiteral("a.png"), "card a", 2).isEmpty());
        EXPECT_TRUE(saver.add(QStringLiteral("taken.png"), "card b", 3).isEmpty());
        // Written but not named: a run killed now leaves nothing.
        EXPECT_EQ(files(), QStringList {QStringLiteral("taken.png")});
        const auto outcomes = saver.commit();
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_TRUE(outcomes[0].failure.isEmpty());
        EXPECT_EQ(outcomes[1].tag, 3);
        EXPECT_EQ(outcomes[1].problem, sys::SaveProblem::Exists);
        EXPECT_EQ(outcomes[1].failure, QStringLiteral("文件已存在"));
        // Added and never committed: never named.
        EXPECT_TRUE(saver.add(QStringLiteral("dropped.png"), "card c", 4).isEmpty());
    }
    EXPECT_EQ(files(), QStringList({QStringLiteral("a.png"), QStringLiteral("taken.png")}));
    QFile old(folder.filePath(QStringLiteral("taken.png")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();

    sys::FolderSaver replacing(folder.path(), true);
    EXPECT_TRUE(replacing.add(QStringLiteral("taken.png"), "card b", 3).isEmpty());
    ASSERT_EQ(replacing.commit().front().failure, QString());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("card b"));
}

// The batch's saver goes through the same calls as saveFile: a step that fails is told with its
// typed problem and reason, the old card stays whole and no copy is left, whether the group
// replaces or not; only a failed folder sync leaves the new cards in place, unconfirmed.
TEST(FolderSaver, AFailureAtAnyStepIsToldAndLeavesTheOldCardWhole)
{
    {
        QTemporaryDir probe;
        if (!sys::FolderSaver(probe.path(), false).supported())
            GTEST_SKIP() << "no unnamed files here";
    }
    const struct
    {
        const char *step;
        int errorNumber;
        sys::SaveProblem problem;
        const char *says;
        // The step is only taken by a group that replaces.
        bool replacingOnly;
    } table[] = {
        {"open", EMFILE, sys::SaveProblem::TooManyOpenFiles, "打开的文件太多", false},
        {"write", ENOSPC, sys::SaveProblem::NoRoom, "磁盘已满", false},
        {"write nothing", 0, sys::SaveProblem::NoRoom, "磁盘已满", false},
        {"sync", EIO, sys::SaveProblem::DeviceError, "读写设备时出错", false},
        {"link", EDQUOT, sys::SaveProblem::NoRoom, "磁盘已满", false},
        {"link", ENOTUNIQ, sys::SaveProblem::SystemError, "写入失败（系统错误", false},
        {"rename", EXDEV, sys::SaveProblem::AcrossDevices, "不同的磁盘", true},
        {"close", EIO, sys::SaveProblem::DeviceError, "读写设备时出错", false},
        {"sync folder", EIO, sys::SaveProblem::DeviceError, "未能确认已写入磁盘", false},
    };
    for (const bool replace : {false, true}) {
        for (const auto &row : table) {
            if (row.replacingOnly && !replace)
                continue;
            const QString where
                = QString("%1 %2 %3").arg(row.step).arg(row.errorNumber).arg(replace);
            QTemporaryDir dir;
            const QString card = dir.filePath("card.png");
            ASSERT_TRUE(sys::writeFile(card, "old"));
            injected = row.errorNumber;
            SaveCallsScope scope(failing(row.step));
            const bool inPlace = QByteArray(row.step) == "sync folder";

            sys::FolderSaver saver(dir.path(), replace);
            ASSERT_TRUE(saver.supported()) << qPrintable(where);
            const QString name = replace ? QStringLiteral("card.png") : QStringLiteral("new.png");
            const QString added = saver.add(name, "new", 7);
            std::vector<sys::FolderSaver::Outcome> outcomes;
            if (added.isEmpty())
                outcomes = saver.commit();
            else
                outcomes.push_back({7, name, added, sys::SaveProblem::None, false});
            ASSERT_EQ(outcomes.size(), 1u) << qPrintable(where);
            const sys::FolderSaver::Outcome &outcome = outcomes.front();
            EXPECT_EQ(outcome.tag, 7) << qPrintable(where);
            EXPECT_TRUE(outcome.failure.contains(QString::fromUtf8(row.says)))
                << qPrintable(where) << ": " << qPrintable(outcome.failure);
            EXPECT_FALSE(outcome.failure.contains(QRegularExpression("[a-z]{3}")))
                << qPrintable(where) << ": " << qPrintable(outcome.failure);
            if (added.isEmpty())
                EXPECT_EQ(outcome.problem, row.problem) << qPrintable(where);
            EXPECT_EQ(outcome.inPlace, inPlace) << qPrintable(where);
            EXPECT_EQ(readFileBytes(card), inPlace && replace ? "new" : "old") << qPrintable(where);
            const QStringList expected = inPlace && !replace ? QStringList {"card.png", "new.png"}
                                                             : QStringList {"card.png"};
            EXPECT_EQ(folderEntries(dir.path()), expected) << qPrintable(where);
        }
    }
}

} // namespace

// A replacing batch killed between naming a card's copy and renaming it over the old card leaves
// the old card and a marked copy; the next run into that folder takes the copy away at once,
// and leaves alone files that only look like one.
TEST(FolderSaver, ACopyLeftByAKilledReplacingRunIsGoneWhenTheNextRunStarts)
{
    QTemporaryDir dir;
    if (!marksWork(dir.path()))
        GTEST_SKIP() << "no extended attributes here: nothing is ever cleaned up";
    if (!sys::FolderSaver(dir.path(), true).supported())
        GTEST_SKIP() << "no unnamed files here";
    const QString card = dir.filePath("card.png");
    ASSERT_TRUE(sys::writeFile(card, "old"));
    // Someone's own file with a name like a copy's, unmarked.
    const QString lookalike = dir.filePath(".card.png.namecard-ABCDEF");
    ASSERT_TRUE(sys::writeFile(lookalike, "mine"));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sys::SaveCalls calls = sys::systemSaveCalls();
        calls.renameAt = [](int, const char *, int, const char *) {
            return ::raise(SIGKILL);
        };
        sys::saveCalls() = calls;
        sys::FolderSaver saver(QFileInfo(card).absolutePath(), true);
        saver.add(QStringLiteral("card.png"), "new", 1);
        saver.commit();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(readFileBytes(card), "old");
    const QStringList left = folderEntries(dir.path());
    ASSERT_EQ(left.size(), 3) << qPrintable(left.join(' '));
    for (const QString &entry : left) {
        if (entry != "card.png" && entry != QFileInfo(lookalike).fileName())
            EXPECT_TRUE(carriesMark(dir.filePath(entry))) << qPrintable(entry);
    }

    // Right away, with no wait for the copy to grow old.
    sys::FolderSaver next(dir.path(), true);
    EXPECT_EQ(folderEntries(dir.path()), (QStringList {".card.png.namecard-ABCDEF", "card.png"}));
    EXPECT_EQ(readFileBytes(lookalike), "mine");
}

// A process killed in mid-save leaves the old card, and what copy it leaves behind is taken
// away by the next save into that folder.
TEST(SafeSave, ACopyLeftByAKilledSaveIsGoneAfterTheNextSave)
{
    if (QTemporaryDir probe; !marksWork(probe.path()))
        GTEST_SKIP() << "no extended attributes here: nothing is ever cleaned up";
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
// hidden name, marked by the program as the copy of that name, one link, old, and not locked by
// a live save.
TEST(SafeSave, TheCleanUpLeavesAlonePathsThatAreNotADeadSavesCopy)
{
    QTemporaryDir dir;
    if (!marksWork(dir.path()))
        GTEST_SKIP() << "no extended attributes here: nothing is ever cleaned up";
    const QString stale = leaveCopy(dir.filePath("a.bmp"));
    // Copies of the program's own, each kept for one reason.
    const QString young = leaveCopy(dir.filePath("b.bmp")); // a save that may still be going on
    const QString locked = leaveCopy(dir.filePath("g.bmp")); // held by a live save
    const QString linked = leaveCopy(dir.filePath("h.bmp")); // with a second name elsewhere
    const QString renamed = dir.filePath(".k.bmp.namecard-Moved1"); // the mark names another
    ASSERT_TRUE(QFile::rename(leaveCopy(dir.filePath("k.bmp")), renamed));
    // Aged only now: each save that left a copy cleaned up the folder.
    for (const QString &path : {stale, locked, linked, renamed})
        makeOld(path);
    ASSERT_EQ(::link(name(linked).constData(), name(dir.filePath("h.bmp")).constData()), 0);
    // Marked as a copy of their own name, but not named as the program names its copies.
    const QStringList misnamed = {
        ".c.bmp.namecard-Ab3dE",
        ".d.bmp.namecard-Ab3d_9",
        "e.bmp.namecard-Ab3dE9",
        ".f.bmp.namecard-XXXXXX.bmp",
    };
    for (const QString &entry : misnamed) {
        QFile file(dir.filePath(entry));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
        file.close();
        markAsCopy(dir.filePath(entry));
        makeOld(dir.filePath(entry));
    }
    const QString folder = dir.filePath(".i.bmp.namecard-Folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir(".i.bmp.namecard-Folder"));
    const QString link = dir.filePath(".j.bmp.namecard-LinkTo");
    ASSERT_TRUE(QFile::link(linked, link));
    const int held = ::open(name(locked).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(sys::writeFile(dir.filePath("card.bmp"), "card"));
    ::close(held);
    EXPECT_FALSE(QFile::exists(stale));
    for (const QString &path : {young, locked, linked, renamed})
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
    for (const QString &entry : misnamed)
        EXPECT_EQ(readFileBytes(dir.filePath(entry)), "keep") << qPrintable(entry);
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    // The saved card carries no trace of the copy it was.
    EXPECT_FALSE(carriesMark(dir.filePath("card.bmp")));
}

// Files the user made that merely look like the program's copies are the user's: old, read-only
// or being written by another program, none is touched by a save, while the copy a killed save
// left beside them is still taken away.
TEST(SafeSave, FilesThatOnlyLookLikeCopiesSurviveASave)
{
    QTemporaryDir dir;
    const QStringList planted = {
        ".card.bmp.namecard-Ab3dE9",
        ".card.bmp.namecard-ReadOn", // read-only
        ".photo.png.namecard-Writes", // being written by another program
        ".x.namecard-OldOne",
        ".card.bmp.namecard-Stolen", // with a mark for another name
    };
    for (const QString &entry : planted) {
        const QString path = dir.filePath(entry);
        ASSERT_TRUE(sys::writeFile(path, "mine"));
        makeOld(path);
    }
    ASSERT_EQ(::chmod(name(dir.filePath(planted[1])).constData(), 0444), 0);
    const int writing = ::open(name(dir.filePath(planted[2])).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(::write(writing, " and more", 9), 9);
    makeOld(dir.filePath(planted[2]));
    const bool marks = marksWork(dir.path());
    if (marks) {
        ASSERT_EQ(::setxattr(name(dir.filePath(planted[4])).constData(), sys::TemporaryAttribute,
                      ".card.bmp.namecard-Ab3dE9", 25, 0),
            0);
    }
    const QString copy = leaveCopy(dir.filePath("card.bmp"));
    makeOld(copy);

    for (const bool unnamedFiles : {true, false}) {
        const sys::SaveCalls calls = sys::systemSaveCalls();
        SaveCallsScope scope(unnamedFiles ? calls : withoutUnnamedFiles(calls));
        ASSERT_TRUE(sys::writeFile(dir.filePath("card.bmp"), "card"));
    }
    // The writer's file is still the one in the folder.
    ASSERT_EQ(::write(writing, "!", 1), 1);
    struct stat written
    {
    };
    ASSERT_EQ(::fstat(writing, &written), 0);
    EXPECT_EQ(written.st_nlink, 1u);
    ::close(writing);
    EXPECT_EQ(readFileBytes(dir.filePath(planted[2])), "mine and more!");
    for (const QString &entry : planted)
        EXPECT_TRUE(readFileBytes(dir.filePath(entry)).startsWith("mine")) << qPrintable(entry);
    EXPECT_EQ(modeOf(dir.filePath(planted[1])) & 07777, 0444u);
    EXPECT_EQ(readFileBytes(dir.filePath("card.bmp")), "card");
    // Where no mark can be kept, the copy stays: nothing unmarked is ever removed.
    EXPECT_EQ(QFile::exists(copy), !marks) << qPrintable(copy);
}

// A card the user named like a copy, even one that carries the mark of a copy of its own name,
// is the save's target and never a leftover: a save over it replaces it, and a save that fails
// leaves it whole.
TEST(SafeSave, ACardNamedLikeACopyIsSavedOverAndNeverLost)
{
    for (const bool marked : {false, true}) {
        QTemporaryDir dir;
        if (marked && !marksWork(dir.path()))
            continue;
        const QString card = dir.filePath(".card.bmp.namecard-Ab3dE9");
        ASSERT_TRUE(sys::writeFile(card, "old"));
        if (marked)
            markAsCopy(card);
        makeOld(card);
        for (const bool unnamedFiles : {true, false}) {
            for (const char *step : {"rename", "write", "close"}) {
                injected = EIO;
                const sys::SaveCalls calls = failing(step);
                SaveCallsScope scope(unnamedFiles ? calls : withoutUnnamedFiles(calls));
                EXPECT_FALSE(sys::writeFile(card, "new"));
                EXPECT_EQ(readFileBytes(card), "old") << step << " " << marked;
            }
        }
        EXPECT_TRUE(sys::writeFile(card, "new"));
        EXPECT_EQ(readFileBytes(card), "new") << marked;
        EXPECT_EQ(folderEntries(dir.path()), QStringList {".card.bmp.namecard-Ab3dE9"});
        EXPECT_FALSE(carriesMark(card));
    }
}

// Where the mark cannot be set, a save still saves, and the copy a killed save left unmarked is
// never taken for a dead save's.
TEST(SafeSave, WithoutTheMarkASaveSavesAndNothingIsCleanedUp)
{
    for (const bool unnamedFiles : {true, false}) {
        QTemporaryDir dir;
        const QString card = dir.filePath("card.bmp");
        ASSERT_TRUE(sys::writeFile(card, "old"));
        const QString copy = leaveCopy(card, false);
        makeOld(copy);
        injected = ENOTSUP;
        const sys::SaveCalls calls = failing("mark");
        SaveCallsScope scope(unnamedFiles ? calls : withoutUnnamedFiles(calls));
        EXPECT_EQ(sys::saveFile(card, "new").outcome, sys::SaveOutcome::Saved);
        EXPECT_EQ(readFileBytes(card), "new");
        EXPECT_TRUE(QFile::exists(copy)) << unnamedFiles;
        EXPECT_FALSE(carriesMark(copy));
    }
}
