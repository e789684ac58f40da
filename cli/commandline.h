#pragma once

namespace cli {

// True when the arguments ask for the command line (card, batch, --help, --version) rather than
// the window; the window opens for anything else, no arguments above all.
bool wantsCommandLine(int argc, char **argv);

// Runs the command line on the offscreen platform (no X, no Wayland, no web engine, no tune)
// and returns the exit status: 0 done, 1 some card not made, 2 a wrong command.
int runCommandLine(int argc, char **argv);

} // namespace cli
