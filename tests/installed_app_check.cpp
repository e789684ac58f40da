// Starts an installed copy of the program on the current X display and checks, by watching the
// screen, that the first card appears and, when a colour is given, that the web view shows the
// installed author page (which the caller has filled with that one colour).
//
// usage: installed_app_check <path to the installed namecard> [#rrggbb of the author page]

#include "assets.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Without a window manager the window stands at (50, 50). The first card is centred in the
// 392 × 184 preview frame at (8, 8); the web view fills (8, 192, 392, 224).
constexpr int WindowLeft = 50, WindowTop = 50;
constexpr int CardLeft = WindowLeft + 8 + 46, CardTop = WindowTop + 8 + 22;
constexpr int CardProbeX = 150, CardProbeY = 10;
constexpr int WebCentreX = WindowLeft + 8 + 196, WebCentreY = WindowTop + 192 + 112;

// Generous: a loaded machine under a sanitizer-free build takes a few seconds at most.
constexpr auto CardTimeout = std::chrono::seconds(30);
constexpr auto PageTimeout = std::chrono::seconds(45);

QRgb screenPixel(Display *display, int x, int y)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const QRgb pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Milliseconds from start until the test holds, or -1 when the time ran out or the program ended.
double waitFor(Clock::time_point start, Clock::duration timeout, pid_t program,
    const std::function<bool()> &holds)
{
    while (Clock::now() - start < timeout) {
        if (holds())
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (waitpid(program, nullptr, WNOHANG) == program) {
            std::fprintf(stderr, "installed_app_check: the program ended by itself\n");
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <namecard> [#rrggbb]\n", argv[0]);
        return 2;
    }
    const QImage background = QImage::fromData(assets::bytes(QStringLiteral("模版背景1")));
    const QRgb cardPixel = background.pixel(CardProbeX, CardProbeY) & 0xFFFFFF;
    const QColor pageColour = argc == 3 ? QColor::fromString(argv[2]) : QColor();
    if (argc == 3 && !pageColour.isValid()) {
        std::fprintf(stderr, "installed_app_check: not a colour: %s\n", argv[2]);
        return 2;
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "installed_app_check: no X display\n");
        return 1;
    }

    const auto start = Clock::now();
    const pid_t program = fork();
    if (program == 0) {
        // A group of its own, so the web engine's helper processes end with it.
        setpgid(0, 0);
        execl(argv[1], argv[1], static_cast<char *>(nullptr));
        _exit(127);
    }
    setpgid(program, program);

    bool passed = true;
    const double cardMs = waitFor(start, CardTimeout, program, [&] {
        return screenPixel(display, CardLeft + CardProbeX, CardTop + CardProbeY) == cardPixel;
    });
    if (cardMs < 0) {
        std::fprintf(stderr, "installed_app_check: the first card did not appear\n");
        passed = false;
    } else {
        std::printf("first card on screen after %.0f ms\n", cardMs);
        std::fflush(stdout);
    }

    if (passed && pageColour.isValid()) {
        const QRgb wanted = pageColour.rgb() & 0xFFFFFF;
        const double pageMs = waitFor(start, PageTimeout, program,
            [&] { return screenPixel(display, WebCentreX, WebCentreY) == wanted; });
        if (pageMs < 0) {
            std::fprintf(stderr,
                "installed_app_check: the web view did not show the installed page (found "
                "#%06x)\n",
                screenPixel(display, WebCentreX, WebCentreY));
            passed = false;
        } else {
            std::printf("installed author page on screen after %.0f ms\n", pageMs);
        }
    }

    kill(-program, SIGKILL);
    waitpid(program, nullptr, 0);
    XCloseDisplay(display);
    return passed ? 0 : 1;
}
