// Starts the program on the current X display and measures how long it takes until the first
// card is on screen, by watching a pixel of the card's top band on the root window; then reads
// the main process's peak resident memory after it has run for a while (the web page loading).
//
// usage: first_card_latency <path to namecard> [seconds to run, default 5]

#include "assets.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Where the program puts the first card: window at (50, 50), preview frame at (8, 8), card
// centred in the 392 × 184 frame at (46, 22).
constexpr int cardLeft = 50 + 8 + 46;
constexpr int cardTop = 50 + 8 + 22;
constexpr int probeX = 150, probeY = 10;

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
    const QRgb expected = background.pixel(probeX, probeY) & 0xFFFFFF;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(argv[1], argv[1], static_cast<char *>(nullptr));
        _exit(127);
    }

    double firstCardMs = -1;
    long rssAtFirstCard = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        XImage *image = XGetImage(
            display, root, cardLeft + probeX, cardTop + probeY, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image)
            XDestroyImage(image);
        if (firstCardMs < 0 && pixel == expected) {
            firstCardMs = std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - start)
                              .count();
            rssAtFirstCard = statusKb(pid, "VmRSS");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const long rss = statusKb(pid, "VmHWM");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);

    std::printf("first card on screen: %.1f ms\n", firstCardMs);
    std::printf("main process RSS when the first card showed: %.1f MB\n", rssAtFirstCard / 1024.0);
    std::printf("main process peak RSS: %.1f MB\n", rss / 1024.0);
    return firstCardMs < 0 ? 1 : 0;
}
