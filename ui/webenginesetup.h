#pragma once

// Call before the application object exists. The web view is a small panel beside the card:
// drawing it in software spares the process the graphics drivers (some 60 MB of them) and a
// good part of the start-up time, and works the same with or without a graphics card.
// It also keeps the terminal quiet: Chromium's log and the web engine's start-up report are
// switched off. Settings the user made in the environment (QTWEBENGINE_CHROMIUM_FLAGS,
// QT_LOGGING_RULES, QT_XCB_GL_INTEGRATION, QT_QUICK_BACKEND) win.
void prepareWebEngine();
