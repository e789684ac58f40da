#pragma once

namespace cli {

// True when the arguments ask for the command line rather than the window: a word (card,
// batch, help, or a mistyped command, told as a wrong command), --help or --version. The window
// opens for no arguments, or Qt's own options.
bool wantsCommandLine(int argc, char **argv);

// True for --help, -h, help, --version and -v: answered with no application at all.
bool wantsHelpOrVersion(int argc, char **argv);
int answerHelpOrVersion(int argc, char **argv);

// Runs the command line on the offscreen platform (no X, no Wayland, no web engine, no tune)
// and returns the exit status: 0 done, 1 some card not made, 2 a wrong command.
int runCommandLine(int argc, char **argv);

} // namespace cli
