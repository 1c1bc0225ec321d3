#pragma once

#include <string>
#include <vector>

#include "serveroptions.h"

// The cmdserver command line: --address A, --port N, --max-per-address N
// (each as two words or as --port=N), --help and --version.
struct CommandLine {
    enum class Action { Serve, Help, Version, Error };
    Action action = Action::Serve;
    ServerOptions options;
    std::string error;  // one line, for Action::Error
};

CommandLine parseCommandLine(const std::vector<std::string> &args);
// The --help text, with the defaults.
std::string usageText();
