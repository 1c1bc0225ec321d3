/*
 * Settles the command line on its first argument, before any window exists: each branch of the
 * loop returns, so later arguments are never read. Only a call without arguments yields nullopt.
 */
#include "commandline.h"

#include <cstdio>
#include <string_view>

namespace {

void PrintUsage(std::FILE *to)
{
    std::fputs(
        "Usage: tcpclient [--help | --version]\n"
        "Opens the client window for a line-oriented TCP command server.\n"
        "\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n",
        to);
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("tcpclient %s\n", TCPCLIENT_VERSION);
            return 0;
        }
        // "-x" is reported as an unknown option, "host" as an unexpected argument; both give exit
        // code 2 and put the usage on stderr, leaving stdout empty.
        const char *what = arg.starts_with('-') ? "unknown option" : "unexpected argument";
        std::fprintf(stderr, "tcpclient: %s '%s'\n", what, argv[i]);
        PrintUsage(stderr);
        return 2;
    }
    return std::nullopt;
}
