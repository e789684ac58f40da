#include "helperprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace sys {

namespace {

// The helpers running now, for killRunningHelpers.
struct Running
{
    std::mutex lock;
    std::set<pid_t> pids;
    bool killing = false;
};

Running &running()
{
    static Running instance;
    return instance;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Gives the descriptor up without closing it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

pid_t spawn(const QByteArray &program, int socket, bool keepErrors, const char *argument = nullptr,
    char *const *environment = environ)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
    if (!keepErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of this process's reaches the helper: no file, socket or display connection.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Signals as a new program expects them, whatever this one ignores or blocks.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char *const arguments[]
        = {const_cast<char *>(program.constData()), const_cast<char *>(argument), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), &actions, &attributes, arguments,
            const_cast<char **>(environment))
        != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Waits for the helper to end, killing it at the deadline. It is left unreaped (its id cannot
// be given to another process while killRunningHelpers may still name it) until it is taken
// off the list of running helpers; then its status is collected.
int reap(pid_t pid, const QDeadlineTimer &deadline, bool &killed)
{
    for (;;) {
        siginfo_t info {};
        const int flags = WEXITED | WNOWAIT | (killed ? 0 : WNOHANG);
        if (::waitid(P_PID, id_t(pid), &info, flags) == 0 && info.si_pid == pid)
            break;
        if (errno == ECHILD)
            break;
        if (deadline.hasExpired() && !killed) {
            ::kill(pid, SIGKILL);
            killed = true;
        } else if (!killed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    {
        Running &state = running();
        const std::lock_guard guard(state.lock);
        state.pids.erase(pid);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

} // namespace

HelperRun runHelper(const QString &program, const QByteArray &input, qint64 maxOutput,
    std::chrono::milliseconds deadline, bool keepErrors)
{
    HelperRun run;
    const QByteArray path = QFile::encodeName(program);
    if (::access(path.constData(), X_OK) != 0)
        return run;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return run;
    Descriptor ours(ends[0]);
    Descriptor theirs(ends[1]);

    const QDeadlineTimer timer(deadline);
    pid_t pid = -1;
    {
        Running &state = running();
        const std::lock_guard guard(state.lock);
        if (state.killing)
            return run;
        pid = spawn(path, theirs.get(), keepErrors);
        if (pid < 0)
            return run;
        state.pids.insert(pid);
    }
    theirs.reset();
    ::fcntl(ours.get(), F_SETFL, ::fcntl(ours.get(), F_GETFL) | O_NONBLOCK);

    bool killed = false;
    bool tooMuch = false;
    qsizetype sent = 0;
    bool inputClosed = false;
    const auto closeInput = [&] {
        ::shutdown(ours.get(), SHUT_WR);
        inputClosed = true;
    };
    if (input.isEmpty())
        closeInput();
    char buffer[64 * 1024];
    for (;;) {
        if (timer.hasExpired()) {
            killed = true;
            break;
        }
        pollfd watch {ours.get(), short(POLLIN | (inputClosed ? 0 : POLLOUT)), 0};
        const int remaining = int(std::min<qint64>(timer.remainingTime(), 1000));
        if (::poll(&watch, 1, std::max(remaining, 1)) < 0 && errno != EINTR)
            break;
        if (!inputClosed && (watch.revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t written = ::send(ours.get(), input.constData() + sent,
                size_t(input.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0)
                sent += written;
            // A helper that stops reading early has said all it will: take its answer.
            if (sent == input.size() || (written < 0 && errno != EAGAIN && errno != EINTR))
                closeInput();
        }
        if (watch.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(ours.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                if (run.output.size() + got > maxOutput) {
                    tooMuch = true;
                    break;
                }
                run.output.append(buffer, got);
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
    }
    if (killed || tooMuch) {
        ::kill(pid, SIGKILL);
        killed = true;
    }
    const int status = reap(pid, timer, killed);
    if (tooMuch) {
        run.end = HelperRun::End::TooMuchOutput;
    } else if (killed) {
        run.end = HelperRun::End::TimedOut;
    } else if (WIFEXITED(status)) {
        run.end = HelperRun::End::Exited;
        run.exitCode = WEXITSTATUS(status);
    } else {
        run.end = HelperRun::End::Signalled;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    if (run.end != HelperRun::End::Exited)
        run.output.clear();
    return run;
}

void killRunningHelpers()
{
    Running &state = running();
    const std::lock_guard guard(state.lock);
    state.killing = true;
    for (const pid_t pid : state.pids)
        ::kill(pid, SIGKILL);
}

int sealedMemoryFile(const QByteArray &bytes)
{
    const int fd = ::memfd_create("namecard-helper-input", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    Descriptor file(fd);
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(left, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return -1;
        data += written;
        left -= written;
    }
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return -1;
    return file.release();
}

bool mapSealedMemoryFile(int fd, qint64 length, const char **data)
{
    constexpr int Sealed = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat status
    {
    };
    if (seals < 0 || (seals & Sealed) != Sealed || ::fstat(fd, &status) != 0 || length < 0
        || status.st_size < length)
        return false;
    if (length == 0) {
        *data = "";
        return true;
    }
    // Every page mapped at once: a decoder reads them all, and one call costs far less than a
    // fault for each.
    void *mapped = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED)
        return false;
    *data = static_cast<const char *>(mapped);
    return true;
}

namespace {

// A request to the server: this header, then the request itself, with the asker's socket and
// the input (when there is one) passed along as descriptors.
constexpr quint32 ServedRequestMark = 0x4E435351; // "NCSQ"
constexpr qsizetype ServedRequestHeader = 8;
// What the server writes on the asker's socket once the process it started has ended, after
// everything the process wrote: how it ended.
constexpr quint32 ServedEndMark = 0x4E435345; // "NCSE"
constexpr qsizetype ServedEndSize = 16;
// How the ends are told in it.
enum class ServedEnd : quint32 { Exited = 0, Signalled = 1, TimedOut = 2, NotStarted = 3 };
// How much longer than a request's deadline the asker waits for the server's word before it
// takes the server for stalled.
constexpr std::chrono::milliseconds ServerGrace {5000};

void putWord(char *at, quint32 value)
{
    std::memcpy(at, &value, sizeof value);
}

quint32 word(const char *at)
{
    quint32 value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool sendRequest(int control, const QByteArray &request, std::chrono::milliseconds deadline,
    int answer, int input)
{
    QByteArray message(ServedRequestHeader, Qt::Uninitialized);
    putWord(message.data(), ServedRequestMark);
    putWord(message.data() + 4,
        quint32(std::clamp<qint64>(deadline.count(), 1, std::numeric_limits<qint32>::max())));
    message += request;
    iovec part {message.data(), size_t(message.size())};
    const int descriptors[2] = {answer, input};
    const int count = input >= 0 ? 2 : 1;
    alignas(cmsghdr) char control_[CMSG_SPACE(sizeof descriptors)] = {};
    msghdr header {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control_;
    header.msg_controllen = CMSG_SPACE(sizeof(int) * count);
    cmsghdr *rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int) * count);
    std::memcpy(CMSG_DATA(rights), descriptors, sizeof(int) * count);
    for (;;) {
        const ssize_t sent = ::sendmsg(control, &header, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        return sent == message.size();
    }
}

// Takes the helper off the list of running ones and collects its status; it has been killed
// or has ended.
void collect(pid_t pid)
{
    {
        Running &state = running();
        const std::lock_guard guard(state.lock);
        state.pids.erase(pid);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
}

} // namespace

struct HelperServer::State
{
    QByteArray program;
    bool keepErrors = false;
    std::mutex mutex;
    // The socket to the running server, and its process; -1 when none runs.
    int control = -1;
    pid_t pid = -1;
    // Which start of the server runs now, and whether it has answered a request.
    quint64 generation = 0;
    bool answered = false;
    // Lost before it answered anything, or not startable: never started again.
    bool givenUp = false;

    bool startLocked()
    {
        if (control >= 0)
            return true;
        if (givenUp)
            return false;
        if (::access(program.constData(), X_OK) != 0) {
            givenUp = true;
            return false;
        }
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        Descriptor theirs(ends[1]);
        {
            Running &state = running();
            const std::lock_guard guard(state.lock);
            if (state.killing) {
                ::close(ends[0]);
                return false;
            }
            // This process's environment, with every symbol of the program's libraries bound as
            // it starts: once there, rather than in each process it forks.
            std::vector<char *> environment;
            static char bindNow[] = "LD_BIND_NOW=1";
            for (char **variable = environ; variable && *variable; ++variable)
                if (std::strncmp(*variable, "LD_BIND_NOW=", 12) != 0)
                    environment.push_back(*variable);
            environment.push_back(bindNow);
            environment.push_back(nullptr);
            pid = spawn(program, theirs.get(), keepErrors, "--serve", environment.data());
            if (pid < 0) {
                ::close(ends[0]);
                givenUp = true;
                return false;
            }
            state.pids.insert(pid);
        }
        control = ends[0];
        ++generation;
        answered = false;
        return true;
    }

    // The server of that start is lost: it is ended, and started again on the next need if it
    // had answered.
    void loseLocked(quint64 lost)
    {
        if (lost != generation || control < 0)
            return;
        ::kill(pid, SIGKILL);
        collect(pid);
        ::close(control);
        control = -1;
        pid = -1;
        if (!answered)
            givenUp = true;
    }
};

HelperServer::HelperServer(const QString &program, bool keepErrors)
    : m_state(std::make_unique<State>())
{
    m_state->program = QFile::encodeName(program);
    m_state->keepErrors = keepErrors;
}

HelperServer::~HelperServer()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->loseLocked(m_state->generation);
}

bool HelperServer::start()
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->startLocked();
}

HelperRun HelperServer::run(const QByteArray &request, int input, qint64 maxOutput,
    std::chrono::milliseconds deadline,
    const std::function<qint64(const QByteArray &)> &expectedOutput)
{
    HelperRun run;
    if (request.size() > MaxServedRequest)
        return run;
    State &state = *m_state;
    // A second try only when the server was found gone as the request was handed over, after
    // it had answered before: it is started again for it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return run;
        Descriptor ours(ends[0]);
        Descriptor theirs(ends[1]);
        quint64 generation = 0;
        {
            const std::lock_guard lock(state.mutex);
            if (!state.startLocked())
                return run;
            generation = state.generation;
            if (!sendRequest(state.control, request, deadline, theirs.get(), input)) {
                const bool again = state.answered;
                state.loseLocked(generation);
                if (again)
                    continue;
                return run;
            }
        }
        theirs.reset();
        ::fcntl(ours.get(), F_SETFL, ::fcntl(ours.get(), F_GETFL) | O_NONBLOCK);

        // The server kills the process at the deadline; this side's own backstop is for a
        // server that stalls.
        const QDeadlineTimer timer(deadline + ServerGrace);
        QByteArray output;
        bool sized = !expectedOutput;
        for (;;) {
            if (timer.hasExpired()) {
                const std::lock_guard lock(state.mutex);
                state.loseLocked(generation);
                run.end = HelperRun::End::TimedOut;
                return run;
            }
            pollfd watch {ours.get(), POLLIN, 0};
            const int remaining = int(std::min<qint64>(timer.remainingTime(), 1000));
            if (::poll(&watch, 1, std::max(remaining, 1)) < 0 && errno != EINTR)
                break;
            if (!(watch.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // Straight into the answer's room once its size is known; past it (an answer longer
            // than it said), the room grows as an array grows.
            const qsizetype at = output.size();
            const qsizetype room = std::max<qsizetype>(output.capacity() - at, 64 * 1024);
            output.resize(at + room);
            const ssize_t got = ::recv(ours.get(), output.data() + at, size_t(room), MSG_DONTWAIT);
            output.resize(at + std::max<ssize_t>(got, 0));
            if (got > 0) {
                if (output.size() > maxOutput + ServedEndSize) {
                    // Closing this side makes the server kill the process.
                    run.end = HelperRun::End::TooMuchOutput;
                    return run;
                }
                if (!sized && output.size() >= 64) {
                    const qint64 expected = expectedOutput(output);
                    if (expected > output.size())
                        output.reserve(qsizetype(std::min(expected, maxOutput) + ServedEndSize));
                    sized = true;
                }
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
        const qsizetype answerSize = output.size() - ServedEndSize;
        if (answerSize < 0 || word(output.constData() + answerSize) != ServedEndMark) {
            // The server was lost with the process (it ends with it).
            {
                const std::lock_guard lock(state.mutex);
                state.loseLocked(generation);
            }
            if (running().killing) {
                run.end = HelperRun::End::Signalled;
                run.signal = SIGKILL;
            }
            return run;
        }
        {
            const std::lock_guard lock(state.mutex);
            if (generation == state.generation)
                state.answered = true;
        }
        const char *end = output.constData() + answerSize;
        const quint32 how = word(end + 4);
        run.exitCode = int(word(end + 8));
        run.signal = int(word(end + 12));
        output.truncate(answerSize);
        switch (ServedEnd(how)) {
        case ServedEnd::Exited:
            run.end = HelperRun::End::Exited;
            run.output = std::move(output);
            break;
        case ServedEnd::Signalled:
            run.end = HelperRun::End::Signalled;
            break;
        case ServedEnd::TimedOut:
            run.end = HelperRun::End::TimedOut;
            break;
        default:
            run.end = HelperRun::End::NotStarted;
            break;
        }
        return run;
    }
    return run;
}

namespace {

// A process the server started for one request.
struct Served
{
    pid_t pid = -1;
    // Readable once the process has ended.
    int ended = -1;
    // The asker's socket.
    int answer = -1;
    QDeadlineTimer deadline;
    bool timedOut = false;
    bool killed = false;
    // Ended, its end still to be told (the asker's socket was full).
    bool telling = false;
    char end[ServedEndSize] = {};
};

int openPidDescriptor(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// Tells the asker how the process ended; false while its socket has no room yet.
bool tell(Served &served)
{
    const ssize_t sent
        = ::send(served.answer, served.end, sizeof served.end, MSG_NOSIGNAL | MSG_DONTWAIT);
    return !(sent < 0 && (errno == EAGAIN || errno == EINTR));
}

void endWith(Served &served, ServedEnd how, int code, int signal)
{
    putWord(served.end, ServedEndMark);
    putWord(served.end + 4, quint32(how));
    putWord(served.end + 8, quint32(code));
    putWord(served.end + 12, quint32(signal));
}

} // namespace

int serveHelperRequests(int control, const std::function<int(const QByteArray &request)> &answer)
{
    const pid_t server = ::getpid();
    std::vector<Served> serving;
    const auto finish = [&](Served &served) {
        ::close(served.answer);
        if (served.ended >= 0)
            ::close(served.ended);
        served.pid = -1;
    };
    for (;;) {
        std::vector<pollfd> watched;
        watched.push_back({control, POLLIN, 0});
        qint64 wait = -1;
        for (const Served &served : serving) {
            watched.push_back({served.ended, short(served.telling ? 0 : POLLIN), 0});
            watched.push_back(
                {served.answer, short(POLLRDHUP | (served.telling ? POLLOUT : 0)), 0});
            if (!served.killed) {
                const qint64 left = served.deadline.remainingTime();
                wait = wait < 0 ? left : std::min(wait, left);
            }
        }
        if (::poll(watched.data(), nfds_t(watched.size()),
                int(std::min<qint64>(wait, std::numeric_limits<int>::max())))
                < 0
            && errno != EINTR)
            return 1;

        for (size_t i = 0; i < serving.size(); ++i) {
            Served &served = serving[i];
            const short ended = watched[1 + 2 * i].revents;
            const short asker = watched[2 + 2 * i].revents;
            if (served.telling) {
                if (asker & (POLLHUP | POLLERR | POLLRDHUP) || tell(served)) {
                    finish(served);
                }
                continue;
            }
            if (ended & POLLIN) {
                siginfo_t info {};
                if (::waitid(P_PID, id_t(served.pid), &info, WEXITED) != 0)
                    continue;
                if (served.timedOut)
                    endWith(served, ServedEnd::TimedOut, 0, 0);
                else if (info.si_code == CLD_EXITED)
                    endWith(served, ServedEnd::Exited, info.si_status, 0);
                else
                    endWith(served, ServedEnd::Signalled, 0, info.si_status);
                if (tell(served))
                    finish(served);
                else
                    served.telling = true;
                continue;
            }
            if (served.killed)
                continue;
            // The asker no longer waits (it took too much, or gave up), or the time is up.
            const bool abandoned = asker & (POLLHUP | POLLERR | POLLRDHUP);
            if (abandoned || served.deadline.hasExpired()) {
                ::kill(served.pid, SIGKILL);
                served.killed = true;
                served.timedOut = !abandoned;
            }
        }
        std::erase_if(serving, [](const Served &served) { return served.pid < 0; });

        const short requests = watched[0].revents;
        if (requests & POLLIN) {
            char message[ServedRequestHeader + MaxServedRequest];
            iovec part {message, sizeof message};
            alignas(cmsghdr) char rights[CMSG_SPACE(sizeof(int) * 2)] = {};
            msghdr header {};
            header.msg_iov = &part;
            header.msg_iovlen = 1;
            header.msg_control = rights;
            header.msg_controllen = sizeof rights;
            const ssize_t got = ::recvmsg(control, &header, MSG_CMSG_CLOEXEC);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            int descriptors[2] = {-1, -1};
            for (cmsghdr *part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part))
                if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS) {
                    const size_t count
                        = std::min<size_t>((part->cmsg_len - CMSG_LEN(0)) / sizeof(int), 2);
                    std::memcpy(descriptors, CMSG_DATA(part), count * sizeof(int));
                }
            Descriptor asker(descriptors[0]);
            Descriptor input(descriptors[1]);
            if (got < ServedRequestHeader || word(message) != ServedRequestMark
                || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || asker.get() < 0)
                continue;
            Served served;
            served.deadline = QDeadlineTimer(qint64(word(message + 4)));
            served.pid = ::fork();
            if (served.pid == 0) {
                // Ends with the server, should that be killed; the asker's side ends it too.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != server)
                    ::_exit(127);
                const int in = input.get() >= 0 ? input.get() : asker.get();
                if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(asker.get(), STDOUT_FILENO) < 0)
                    ::_exit(127);
                ::close_range(STDERR_FILENO + 1, ~0U, 0);
                ::_exit(answer(QByteArray(
                    message + ServedRequestHeader, qsizetype(got) - ServedRequestHeader)));
            }
            if (served.pid < 0) {
                served.answer = asker.get();
                endWith(served, ServedEnd::NotStarted, 0, 0);
                tell(served);
                continue;
            }
            served.ended = openPidDescriptor(served.pid);
            if (served.ended < 0) {
                ::kill(served.pid, SIGKILL);
                ::waitpid(served.pid, nullptr, 0);
                continue;
            }
            served.answer = asker.release();
            serving.push_back(served);
        } else if (requests & (POLLHUP | POLLERR)) {
            break;
        }
    }
    // The program that asked has ended: so do the processes still running for it.
    for (Served &served : serving) {
        ::kill(served.pid, SIGKILL);
        ::waitpid(served.pid, nullptr, 0);
    }
    return 0;
}

} // namespace sys
