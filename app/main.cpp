#include "commandline.h"
#include "moduleentry.h"
#include "privatemodule.h"
#include "windowmodule.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    // The command line decides before anything else: help and version with no application at
    // all, cards on a QGuiApplication. No widget library is loaded for them.
    if (cli::wantsCommandLine(argc, argv))
        return cli::runCommandLine(argc, argv);

    // Only the window's start loads the window, and with it Qt Widgets and the rest.
    const auto *window = static_cast<const WindowModule *>(
        sys::privateModuleInterface<ModuleEntry>(WindowModule::Module, WindowModule::Kind));
    if (!window) {
        std::fputs("namecard: 找不到窗口模块（namecard_window），程序安装不完整\n", stderr);
        return 1;
    }
    return window->run(argc, argv);
}
