#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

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

// Ends every helper that runHelper is running now, at once, as at a deadline: for a program
// that is closing and need not wait for a picture.
void killRunningHelpers();

} // namespace sys
