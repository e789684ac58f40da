// A helper program that serves requests as the decoding helper loaded ahead does
// (sys::serveHelperRequests), each request a word saying what its process does: for the tests of
// sys::HelperServer. Each start appends this program's process id to the file that
// NAMECARD_FIXTURE_STARTS names.

#include "helperprocess.h"

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool writeAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

int answer(const QByteArray &request)
{
    const QList<QByteArray> words = request.split(' ');
    const QByteArray what = words.value(0);
    // Its input (a sealed memory file of that many bytes) back.
    if (what == "echo") {
        const char *data = nullptr;
        const qint64 length = words.value(1).toLongLong();
        if (!sys::mapSealedMemoryFile(STDIN_FILENO, length, &data))
            return 90;
        return writeAll(data, length) ? 0 : 91;
    }
    if (what == "exit")
        return words.value(1).toInt();
    // Computing past the processor time it allows itself.
    if (what == "spin") {
        const rlimit bound {1, 2};
        ::setrlimit(RLIMIT_CPU, &bound);
        volatile quint64 work = 0;
        for (;;)
            work = work + 1;
    }
    if (what == "hang") {
        for (;;)
            ::pause();
    }
    // Writing without end.
    if (what == "flood") {
        const QByteArray chunk(64 * 1024, 'x');
        while (writeAll(chunk.constData(), chunk.size())) { }
        return 92;
    }
    return 93;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0)
        return 64;
    if (const char *starts = std::getenv("NAMECARD_FIXTURE_STARTS")) {
        if (FILE *file = std::fopen(starts, "a")) {
            std::fprintf(file, "%d\n", int(::getpid()));
            std::fclose(file);
        }
    }
    return sys::serveHelperRequests(STDIN_FILENO, answer);
}
