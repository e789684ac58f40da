#include "helperprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

pid_t spawn(const QByteArray &program, int socket, bool keepErrors)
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
    char *const arguments[] = {const_cast<char *>(program.constData()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ) != 0)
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

} // namespace sys
