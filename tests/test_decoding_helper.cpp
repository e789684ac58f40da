// The rarer formats are decoded in a helper process: how a helper is run and ended (started for
// one request, or loaded ahead and serving many), what the helper may still do once confined,
// and how far its answer is trusted.

#include "confinement.h"
#include "decodeclock.h"
#include "decoderequest.h"
#include "helperprocess.h"
#include "picturedecoder.h"
#include "testpictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using End = sys::HelperRun::End;
using namespace std::chrono_literals;

class HelperScripts : public ::testing::Test
{
protected:
    // An executable shell script in the test's folder.
    QString script(const char *name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(HelperScripts, EachWayAHelperEndsIsToldApart)
{
    const QByteArray input(300 * 1024, 'x');
    const sys::HelperRun echoed = sys::runHelper(script("echo", "exec cat"), input, 1 << 20, 5s);
    EXPECT_EQ(echoed.end, End::Exited);
    EXPECT_EQ(echoed.output, input);

    const sys::HelperRun failed = sys::runHelper(script("fail", "exit 7"), {}, 100, 5s);
    EXPECT_EQ(failed.end, End::Exited);
    EXPECT_EQ(failed.exitCode, 7);

    const sys::HelperRun crashed = sys::runHelper(script("crash", "kill -SEGV $$"), {}, 100, 5s);
    EXPECT_EQ(crashed.end, End::Signalled);
    EXPECT_EQ(crashed.signal, SIGSEGV);

    const sys::HelperRun chatty = sys::runHelper(script("chatty", "exec yes"), {}, 4096, 5s);
    EXPECT_EQ(chatty.end, End::TooMuchOutput);
    EXPECT_TRUE(chatty.output.isEmpty());

    const sys::HelperRun missing
        = sys::runHelper(m_dir.filePath(QStringLiteral("none")), input, 100, 5s);
    EXPECT_EQ(missing.end, End::NotStarted);
}

TEST_F(HelperScripts, AHelperThatHangsIsKilledAtItsDeadline)
{
    // Neither reading its input nor ending: the call still returns at the deadline, and the
    // helper is gone (its pid written first).
    const QString pidFile = m_dir.filePath(QStringLiteral("pid"));
    const QString hang = script("hang", "echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 60");
    const auto started = std::chrono::steady_clock::now();
    const sys::HelperRun run = sys::runHelper(hang, QByteArray(4 << 20, 'x'), 100, 300ms);
    EXPECT_EQ(run.end, End::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1);
}

// The fixture program loaded ahead (tests/helper_server_fixture.cpp), each of its starts told in
// a file of the test's folder.
class LoadedHelper : public HelperScripts
{
protected:
    LoadedHelper() { qputenv("NAMECARD_FIXTURE_STARTS", startsFile().toLocal8Bit()); }
    ~LoadedHelper() override { qunsetenv("NAMECARD_FIXTURE_STARTS"); }

    QString startsFile() const { return m_dir.filePath(QStringLiteral("starts")); }
    // The process ids of the program's starts so far.
    QList<pid_t> starts() const
    {
        QList<pid_t> pids;
        QFile file(startsFile());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    pids.append(pid_t(line.toInt()));
        return pids;
    }

    // Its input back, through the server.
    static bool echoes(sys::HelperServer &server, const QByteArray &bytes)
    {
        const int input = sys::sealedMemoryFile(bytes);
        const sys::HelperRun run
            = server.run("echo " + QByteArray::number(bytes.size()), input, bytes.size(), 10s);
        ::close(input);
        return run.end == End::Exited && run.exitCode == 0 && run.output == bytes;
    }
};

// The processes whose parent is that one.
int childrenOf(pid_t parent)
{
    int count = 0;
    const QByteArray wanted = QByteArray::number(parent);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        count += fields.value(1) == wanted ? 1 : 0;
    }
    return count;
}

// Whether the process is a zombie or gone, waiting (no longer than a minute) until it is.
bool waitUntilEnded(pid_t pid)
{
    for (int i = 0; i < 6000; ++i) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return true;
        const QByteArray stat = file.readAll();
        if (stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z")
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST_F(LoadedHelper, EachWayAServedProcessEndsIsToldApart)
{
    sys::HelperServer server(QStringLiteral(NAMECARD_HELPER_SERVER_FIXTURE));
    // The input, a sealed memory file, comes back whole.
    QByteArray bytes(3 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 4096);
    EXPECT_TRUE(echoes(server, bytes));

    const sys::HelperRun failed = server.run("exit 7", -1, 100, 5s);
    EXPECT_EQ(failed.end, End::Exited);
    EXPECT_EQ(failed.exitCode, 7);

    const sys::HelperRun spun = server.run("spin", -1, 100, 60s);
    EXPECT_EQ(spun.end, End::Signalled);
    EXPECT_EQ(spun.signal, SIGXCPU);

    const auto started = std::chrono::steady_clock::now();
    const sys::HelperRun hung = server.run("hang", -1, 100, 300ms);
    EXPECT_EQ(hung.end, End::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    const sys::HelperRun flooded = server.run("flood", -1, 1 << 20, 60s);
    EXPECT_EQ(flooded.end, End::TooMuchOutput);
    EXPECT_TRUE(flooded.output.isEmpty());

    // One start served them all, and what it started for them is gone: the flood too, though
    // it would write for ever.
    ASSERT_EQ(starts().size(), 1);
    const pid_t program = starts().front();
    for (int i = 0; i < 6000 && childrenOf(program) > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(childrenOf(program), 0);
    EXPECT_TRUE(echoes(server, "again"));
}

TEST_F(LoadedHelper, ManyRequestsAtOnceEachGetTheirOwnAnswer)
{
    sys::HelperServer server(QStringLiteral(NAMECARD_HELPER_SERVER_FIXTURE));
    std::atomic<int> answered = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (int i = 0; i < 10; ++i) {
                const QByteArray bytes = QByteArray(100 * 1024 * (i + 1), char('a' + thread))
                    + QByteArray::number(thread * 100 + i);
                answered += echoes(server, bytes) ? 1 : 0;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(answered, 40);
    EXPECT_EQ(starts().size(), 1);
}

// Lost between two requests, the program is started again and the lost one collected.
TEST_F(LoadedHelper, AProgramLostBetweenTwoRequestsIsStartedAgain)
{
    sys::HelperServer server(QStringLiteral(NAMECARD_HELPER_SERVER_FIXTURE));
    ASSERT_TRUE(echoes(server, "first"));
    ASSERT_EQ(starts().size(), 1);
    const pid_t lost = starts().front();
    ASSERT_EQ(::kill(lost, SIGKILL), 0);
    ASSERT_TRUE(waitUntilEnded(lost));
    EXPECT_TRUE(echoes(server, "second"));
    EXPECT_EQ(starts().size(), 2);
    EXPECT_EQ(::waitpid(lost, nullptr, WNOHANG), -1);
    EXPECT_TRUE(echoes(server, "third"));
    EXPECT_EQ(starts().size(), 2);
}

// A program that ends before it answers anything (one that does not serve) is started once,
// and every request then says NotStarted, for the caller to start a helper per request.
TEST_F(LoadedHelper, AProgramThatDoesNotServeIsStartedOnce)
{
    sys::HelperServer server(
        script("plain", "echo $$ >> '" + startsFile().toUtf8() + "'; exec cat >/dev/null"));
    EXPECT_EQ(server.run("exit 0", -1, 100, 5s).end, End::NotStarted);
    EXPECT_EQ(server.run("exit 0", -1, 100, 5s).end, End::NotStarted);
    EXPECT_FALSE(server.start());
    EXPECT_EQ(starts().size(), 1);

    sys::HelperServer missing(m_dir.filePath(QStringLiteral("none")));
    EXPECT_FALSE(missing.start());
    EXPECT_EQ(missing.run("exit 0", -1, 100, 5s).end, End::NotStarted);
}

// Last of the helpers' tests: none starts after it.
TEST_F(LoadedHelper, ClosingEndsTheHelpersStillRunning)
{
    const QString hang = script("hang", "exec sleep 60");
    std::thread waiting([&] {
        const sys::HelperRun run = sys::runHelper(hang, {}, 100, 60s);
        EXPECT_EQ(run.end, End::Signalled);
        EXPECT_EQ(run.signal, SIGKILL);
    });
    // And a process of a program loaded ahead, with the program.
    sys::HelperServer server(QStringLiteral(NAMECARD_HELPER_SERVER_FIXTURE));
    std::thread serving([&] {
        const sys::HelperRun run = server.run("hang", -1, 100, 60s);
        EXPECT_EQ(run.end, End::Signalled);
        EXPECT_EQ(run.signal, SIGKILL);
    });
    std::this_thread::sleep_for(200ms);
    const auto started = std::chrono::steady_clock::now();
    sys::killRunningHelpers();
    waiting.join();
    serving.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // And none starts after.
    EXPECT_EQ(sys::runHelper(script("echo", "exec cat"), "a", 100, 5s).end, End::NotStarted);
    EXPECT_EQ(server.run("exit 0", -1, 100, 5s).end, End::NotStarted);
}

// Runs the check in a child process confined as the helper confines itself; its exit status
// is the check's result.
int inConfinedChild(const imaging::Confinement &confinement, const std::function<int()> &check)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!imaging::confine(confinement))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

TEST(Confinement, NoFileSocketOrProcessCanBeOpened)
{
    if (imaging::SanitizerSlowdown > 1)
        GTEST_SKIP() << "the sanitizers' builds keep the limits only";
    const int result = inConfinedChild({}, [] {
        if (::open("/etc/hostname", O_RDONLY) >= 0 || ::open("/dev/zero", O_RDONLY) >= 0)
            return 1;
        if (::socket(AF_INET, SOCK_DGRAM, 0) >= 0 || ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0)
            return 2;
        if (::fork() >= 0)
            return 3;
        // Threads and memory still work, as the decoders need them.
        int value = 0;
        std::thread([&] { value = 42; }).join();
        void *memory = std::malloc(16 << 20);
        if (value != 42 || !memory)
            return 4;
        std::free(memory);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0 || ::eventfd(0, EFD_CLOEXEC) >= 0)
            return 5;
        int bytes = 0;
        if (::ioctl(STDIN_FILENO, FIONREAD, &bytes) == 0)
            return 6;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

// A hijacked decoder reaches no other process: it cannot signal one (a sleeping sibling
// survives), nor read or set its limits, nor read its processors; it cannot make memory
// executable. Its own threads, signals and limits still work, and a picture still decodes.
TEST(Confinement, NoOtherProcessCanBeSignalledLimitedOrInspected)
{
    if (imaging::SanitizerSlowdown > 1)
        GTEST_SKIP() << "the sanitizers' builds keep the limits only";
    const QByteArray png = encoded(plainPicture(QSize(64, 48), Qt::darkCyan));
    ASSERT_FALSE(png.isEmpty());

    const pid_t sibling = ::fork();
    if (sibling == 0) {
        for (;;)
            ::pause();
    }
    ASSERT_GT(sibling, 0);
    const pid_t parent = ::getpid();
    const int result = inConfinedChild({}, [&] {
        if (::kill(sibling, SIGKILL) == 0 || ::syscall(SYS_tgkill, sibling, sibling, SIGKILL) == 0
            || ::syscall(SYS_tkill, sibling, SIGKILL) == 0)
            return 1;
        rlimit limit {};
        if (::prlimit(parent, RLIMIT_NOFILE, nullptr, &limit) == 0)
            return 2;
        const rlimit lower {1, 1};
        if (::prlimit(parent, RLIMIT_NOFILE, &lower, nullptr) == 0
            || ::prlimit(sibling, RLIMIT_CPU, &lower, nullptr) == 0)
            return 3;
        cpu_set_t processors;
        if (::sched_getaffinity(parent, sizeof processors, &processors) == 0)
            return 4;
        void *code = ::mmap(
            nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (code != MAP_FAILED)
            return 5;
        void *data
            = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED || ::mprotect(data, 4096, PROT_READ | PROT_EXEC) == 0)
            return 6;
        // Its own: limits, processors, a signal to itself.
        if (::prlimit(0, RLIMIT_AS, nullptr, &limit) != 0
            || ::prlimit(::getpid(), RLIMIT_AS, nullptr, &limit) != 0
            || ::sched_getaffinity(0, sizeof processors, &processors) != 0)
            return 7;
        static volatile sig_atomic_t caught = 0;
        std::signal(SIGUSR1, [](int) { caught = 1; });
        if (::raise(SIGUSR1) != 0 || !caught)
            return 8;
        imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
        const QImage decoded = imaging::decodePicture(png, {}, {}, &problem);
        if (decoded.size() != QSize(64, 48) || problem != imaging::DecodeProblem::None)
            return 9;
        return 0;
    });
    const bool survived = ::kill(sibling, 0) == 0;
    ::kill(sibling, SIGKILL);
    ::waitpid(sibling, nullptr, 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(survived);
}

TEST(Confinement, MemoryPastTheCeilingIsRefused)
{
    if (imaging::SanitizerSlowdown > 1)
        GTEST_SKIP() << "the sanitizers need more address space than any ceiling";
    imaging::Confinement confinement;
    confinement.extraAddressSpace = qint64(64) << 20;
    const int result = inConfinedChild(confinement, [] {
        void *within = std::malloc(8 << 20);
        void *past = std::malloc(size_t(256) << 20);
        return within && !past ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

TEST(DecodeAnswer, AnAnswerBeyondWhatWasAskedIsRefused)
{
    imaging::DecodeRequest request;
    request.size = QSize(20, 10);
    request.budget.memoryBytes = 64 * 64 * 4;
    QImage small(20, 10, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::red);
    QImage large(65, 64, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::red);

    const QByteArray good = imaging::encodeAnswer({imaging::DecodeProblem::None, {small}, {0}});
    const std::optional<imaging::DecodeAnswer> parsed = imaging::parseAnswer(good, request);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->images.size(), 1u);
    EXPECT_EQ(parsed->images.front(), small);

    const struct
    {
        const char *name;
        QByteArray bytes;
    } bad[] = {
        {"empty", {}},
        {"cut short", good.left(good.size() - 1)},
        {"trailing bytes", good + "x"},
        {"other mark", "X" + good.mid(1)},
        {"larger than the budget",
            imaging::encodeAnswer({imaging::DecodeProblem::None, {large}, {0}})},
        {"two pictures", imaging::encodeAnswer({imaging::DecodeProblem::None, {small, small}, {}})},
        {"a picture and a problem",
            imaging::encodeAnswer({imaging::DecodeProblem::Damaged, {small}, {0}})},
        {"no picture and no problem", imaging::encodeAnswer({})},
        {"unknown problem", good.left(4) + QByteArray("\x63\0\0\0", 4) + good.mid(8)},
    };
    for (const auto &answer : bad)
        EXPECT_FALSE(imaging::parseAnswer(answer.bytes, request)) << answer.name;

    imaging::DecodeRequest frames;
    frames.kind = imaging::DecodeRequest::Kind::WebpFrames;
    frames.size = QSize(20, 10);
    frames.maxFrames = 2;
    EXPECT_TRUE(imaging::parseAnswer(
        imaging::encodeAnswer({imaging::DecodeProblem::None, {small, small}, {10, 20}}), frames));
    EXPECT_FALSE(imaging::parseAnswer(
        imaging::encodeAnswer({imaging::DecodeProblem::None, {small, small, small}, {}}), frames))
        << "more frames than asked for";
    EXPECT_FALSE(imaging::parseAnswer(
        imaging::encodeAnswer({imaging::DecodeProblem::None, {large}, {}}), frames))
        << "a frame other than its box";
}

} // namespace

// A decode's time is its processor time: waiting for a processor on a busy machine does not
// count, only computing does, until the wall clock's far later backstop.
TEST(ProcessorTime, WaitingDoesNotCountComputingDoes)
{
    const imaging::DecodeClock clock(50ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(clock.hasExpired());
    const auto started = std::chrono::steady_clock::now();
    volatile quint64 work = 0;
    while (!clock.hasExpired() && std::chrono::steady_clock::now() - started < 60s)
        work = work + 1;
    EXPECT_TRUE(clock.hasExpired());

    const imaging::DecodeClock stalled(10ms);
    std::this_thread::sleep_for(10ms * imaging::WallClockBackstop + 50ms);
    EXPECT_TRUE(stalled.hasExpired()) << "the wall clock's backstop";
}

// A photo whose decode is held up for longer than its whole budget (the process stopped, as a
// busy machine holds it back) still decodes.
TEST(ProcessorTime, APictureHeldUpLongerThanItsBudgetStillDecodes)
{
    // A 20-MP photo: its decode takes a good part of a second, far more than it takes to stop.
    QImage picture(5472, 3648, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x & 0xFF, y & 0xFF, ((x * 7) ^ (y * 13)) & 0xFF);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(90);
    ASSERT_TRUE(writer.write(picture));

    const imaging::DecodeBudget budget;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const char started = 's';
        if (::write(ends[1], &started, 1) != 1)
            ::_exit(2);
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        const QImage image = imaging::decodePicture(png, QSize(90, 90), budget, &problem);
        ::_exit(!image.isNull() && problem == imaging::DecodeProblem::None ? 0 : 1);
    }
    ::close(ends[1]);
    char started = 0;
    ASSERT_EQ(::read(ends[0], &started, 1), 1);
    ::kill(child, SIGSTOP);
    std::this_thread::sleep_for(budget.time + 500ms);
    ::kill(child, SIGCONT);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
