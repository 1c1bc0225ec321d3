// The window program's command line. Qt's own options (-platform, -display,
// -style and the rest) are left for the toolkit, which takes them as it
// starts; --help and --version answer and end the program before the toolkit
// starts, so they need no display; any other argument is refused, also
// before the toolkit starts.
#pragma once

#include <optional>

// Handles the arguments in argv. Returns the exit code when the program ends
// here, or nothing when it goes on to open its window, leaving argv as it
// was for the toolkit.
std::optional<int> HandleCommandLine(int argc, const char *const *argv);
