#pragma once

// The window, as the program's private module (system/privatemodule.h): the command line's
// entry loads no widget, web engine or tune; only a start that opens the window loads this.
struct WindowModule
{
    static constexpr char Module[] = "namecard_window";
    static constexpr char Kind[] = "window";
    // Makes the application, shows the window and runs it until it is closed; the exit status.
    int (*run)(int &argc, char **argv);
};
