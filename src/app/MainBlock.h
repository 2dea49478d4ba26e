#pragma once

#include <functional>

class TForm1;

/// The program from start to end: the application object, its title, the main window and
/// the hidden About window, the loop. afterShow runs once the main window is shown and the
/// loop is idle (benchmarks measure start-up with it). Returns the loop's exit status.
int runParlevoTextReader(int argc, char** argv, const std::function<void(TForm1&)>& afterShow = {});
