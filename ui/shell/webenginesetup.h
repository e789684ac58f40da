#pragma once

#include <QByteArray>

namespace ui {

// Call before the application object exists. The web view is a small panel beside the card:
// drawing it in software spares the process the graphics drivers (some 60 MB of them) and a
// good part of the start-up time, and works the same with or without a graphics card.
// It also keeps the terminal quiet: Chromium's log and the web engine's start-up report are
// switched off. Settings the user made in the environment (QTWEBENGINE_CHROMIUM_FLAGS,
// QT_LOGGING_RULES, QT_XCB_GL_INTEGRATION, QT_QUICK_BACKEND) win.
void prepareWebEngine();

// Whether the web engine will run without its sandbox, decided as the web engine decides it:
// QTWEBENGINE_DISABLE_SANDBOX set to anything, or "--no-sandbox" among the Chromium flags.
bool webEngineSandboxOff(const QByteArray &chromiumFlags);

// The Chromium flags to start the web engine with: `given` (the user's), and what the program
// adds where the user said nothing of it. Without a sandbox, Chromium's zygotes fork nothing
// that a plain start could not, and the second of them is a process held for nothing: they
// are left out. The sandbox is never turned off here. WebRTC is always kept off UDP that no
// proxy carries, after the user's flags, so that no other policy of theirs overrides it.
QByteArray webEngineFlags(const QByteArray &given, bool sandboxOff);

} // namespace ui
