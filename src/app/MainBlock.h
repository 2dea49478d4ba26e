#pragma once

#include <functional>

class TForm1;

/// Whether the program reads its command line ("parlevo-text-reader [FILE]", --help,
/// --version, --read-selection, --read-clipboard), as it does when started from the desktop;
/// tests and benchmarks pass their own. --help and --version print and end the run before any
/// window or display is needed. ReadAndHandOver is the program's own: while a window of the
/// program runs in the desktop session, the command line goes to it and this run ends.
enum class CommandLine { Ignore, Read, ReadAndHandOver };

/// The program from start to end: the application object, its title, the main window and
/// the hidden About window, the loop. afterShow runs once the main window is shown and the
/// loop is idle (benchmarks measure start-up with it); a FILE named on the command line is
/// opened then, as Open Text opens it, or the selection or clipboard read. Returns the loop's
/// exit status (0 when the command line was handed to the running window).
int runParlevoTextReader(int argc, char** argv, const std::function<void(TForm1&)>& afterShow = {},
                         CommandLine commandLine = CommandLine::Ignore);
