#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace sys {

// How a helper program's run ended.
struct HelperRun
{
    enum class End {
        // It exited by itself; exitCode says how.
        Exited,
        // A signal ended it (a crash, or a limit it set on itself); signal says which.
        Signalled,
        // It was still running at the deadline and was killed.
        TimedOut,
        // It wrote more than the caller would take and was killed.
        TooMuchOutput,
        // The program is missing or could not be started.
        NotStarted,
    };
    End end = End::NotStarted;
    int exitCode = 0;
    int signal = 0;
    // What it wrote to its standard output, whole only when it exited.
    QByteArray output;
};

// Runs the program with no arguments, its standard input and output one socket to this
// process, its other descriptors closed, and its standard error thrown away unless
// keepErrors. The input is handed over while the output is read, so neither side can stall
// the other. The program is killed at the deadline, or as soon as it writes more than
// maxOutput bytes, and never outlives the call. Blocks the calling thread: never call it on
// the window's.
HelperRun runHelper(const QString &program, const QByteArray &input, qint64 maxOutput,
    std::chrono::milliseconds deadline, bool keepErrors = false);

// Ends every helper that runHelper or a HelperServer is running now, at once, as at a deadline:
// for a program that is closing and need not wait for a picture. None starts after.
void killRunningHelpers();

// Bytes handed to a helper without copying them through a socket: a memory file holding them,
// sealed so that neither side can change, grow or shrink it once made (a helper that maps it
// can never be surprised by a shorter file). -1 when it cannot be made; the caller closes it.
int sealedMemoryFile(const QByteArray &bytes);
// The bytes of such a file, its length checked against its seals: true when it is sealed and
// holds at least length bytes; then *data points at them, mapped read-only, until the process
// ends.
bool mapSealedMemoryFile(int fd, qint64 length, const char **data);

// The longest request a HelperServer passes on.
inline constexpr qsizetype MaxServedRequest = 4096;

// A helper program started once (with the single argument "--serve", its standard input and
// output one socket to this process) and kept for the rest of this process's life. It has its
// libraries loaded and waits; for each request it starts one process of its own
// (serveHelperRequests), which runs as runHelper's would: the request and one descriptor as
// its input, its answer read here as runHelper reads it, ended at the deadline or when it
// writes too much. The program ends when this process does (its socket closes).
//
// A program that cannot be started, or that is lost (killed, crashed) before it has answered
// anything, is not started again: run() then says NotStarted and the caller runs the helper
// per request instead. One lost after it has answered is started again on the next need.
class HelperServer
{
public:
    explicit HelperServer(const QString &program, bool keepErrors = false);
    ~HelperServer();
    HelperServer(const HelperServer &) = delete;
    HelperServer &operator=(const HelperServer &) = delete;

    // Starts the program unless it runs already, without waiting for it: false when it cannot
    // be started.
    bool start();
    // The request (at most MaxServedRequest bytes) to a process of its own, with input as its
    // standard input (-1 for none). expectedOutput, given the first bytes of the answer, may
    // tell its whole length, so that it is read into room of that size at once. Blocks the
    // calling thread: never call it on the window's.
    HelperRun run(const QByteArray &request, int input, qint64 maxOutput,
        std::chrono::milliseconds deadline,
        const std::function<qint64(const QByteArray &)> &expectedOutput = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The program's side of a HelperServer: reads requests from the socket control until it
// closes, and for each starts a process of its own, in which answer is called with the
// request, the request's descriptor as standard input and the asker's socket as standard
// output, every other descriptor but standard error closed; the process exits with what answer
// returns. The processes are killed at their deadlines, when the asker stops waiting, and when
// the socket closes; this process stays on one thread. Returns the program's exit status.
int serveHelperRequests(int control, const std::function<int(const QByteArray &request)> &answer);

} // namespace sys
