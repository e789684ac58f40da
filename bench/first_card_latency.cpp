// Starts the program on the current X display and measures how long it takes until the first
// card is on screen, by watching a pixel of the card's top band on the root window; then reads
// the main process's peak resident memory after it has run for a while (the web page loading).
// The program's window is found by its process id, so a window manager may place and frame it
// as it likes; bench/first_card_latency.sh runs series with and without one.
//
// usage: first_card_latency <path to namecard> [seconds to run, default 5]

#include "assets.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Where the program puts the first card inside its window: preview frame at (8, 8), card
// centred in the 392 × 184 frame at (46, 22).
constexpr int CardLeft = 8 + 46;
constexpr int CardTop = 8 + 22;
constexpr int ProbeX = 150, ProbeY = 10;

long windowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
            &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// CPU time (user and system, all threads) in milliseconds and minor page faults so far, from
// /proc/<pid>/stat: less noisy than wall-clock time on a busy machine.
std::pair<double, long> cpuAndFaults(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold spaces, from the third on.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {-1, -1};
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    return {(fields[11].toLong() + fields[12].toLong()) * tick, fields[7].toLong()};
}

// The largest viewable window of the process, searched two levels deep: a window manager puts
// each client window inside a frame of its own.
Window findWindow(Display *display, Window parent, pid_t pid, Atom pidAtom, int depth = 2)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    int foundArea = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes)
            || attributes.map_state != IsViewable)
            continue;
        Window candidate = windowPid(display, children[i], pidAtom) == pid ? children[i] : 0;
        if (!candidate && depth > 1)
            candidate = findWindow(display, children[i], pid, pidAtom, depth - 1);
        if (!candidate || !XGetWindowAttributes(display, candidate, &attributes))
            continue;
        if (attributes.width * attributes.height > foundArea) {
            found = candidate;
            foundArea = attributes.width * attributes.height;
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The probe pixel of the card on the screen, or nothing while the window is not mapped.
unsigned long probe(Display *display, Window root, pid_t pid, Atom pidAtom)
{
    const Window window = findWindow(display, root, pid, pidAtom);
    if (!window)
        return 0;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(
            display, window, root, CardLeft + ProbeX, CardTop + ProbeY, &x, &y, &child))
        return 0;
    XImage *image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image)
        XDestroyImage(image);
    return pixel;
}

// A field of /proc/<pid>/status in kB: VmHWM is the peak resident size, VmRSS the current.
long statusKb(pid_t pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <namecard> [seconds]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    const QImage background = QImage::fromData(assets::bytes(QStringLiteral("模版背景1")));
    const QRgb expected = background.pixel(ProbeX, ProbeY) & 0xFFFFFF;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(argv[1], argv[1], static_cast<char *>(nullptr));
        _exit(127);
    }

    double firstCardMs = -1;
    long rssAtFirstCard = -1;
    std::pair<double, long> costAtFirstCard {-1, -1};
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        if (firstCardMs < 0 && probe(display, root, pid, pidAtom) == expected) {
            firstCardMs = std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - start)
                              .count();
            rssAtFirstCard = statusKb(pid, "VmRSS");
            costAtFirstCard = cpuAndFaults(pid);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const long rss = statusKb(pid, "VmHWM");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);

    std::printf("first card on screen: %.1f ms\n", firstCardMs);
    std::printf("main process RSS when the first card showed: %.1f MB\n", rssAtFirstCard / 1024.0);
    std::printf("main process CPU time until then: %.0f ms, minor page faults: %ld\n",
        costAtFirstCard.first, costAtFirstCard.second);
    std::printf("main process peak RSS: %.1f MB\n", rss / 1024.0);
    return firstCardMs < 0 ? 1 : 0;
}
