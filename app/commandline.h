// The window program's command line. --help and --version answer and end the
// program before the toolkit starts, so they need no display; any other
// argument is refused.
#pragma once

#include <optional>

// Handles the arguments in argv. Returns the exit code when the program ends
// here, or nothing when it goes on to open its window.
std::optional<int> HandleCommandLine(int argc, const char *const *argv);
