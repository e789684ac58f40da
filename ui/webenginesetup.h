#pragma once

// Call before the application object exists. The web view is a small panel beside the card:
// drawing it in software spares the process the graphics drivers (some 60 MB of them) and a
// good part of the start-up time, and works the same with or without a graphics card.
// Settings the user made in the environment win.
void prepareWebEngine();
