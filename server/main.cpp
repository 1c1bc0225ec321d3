// cmdserver: the demo command server. Parses its options and serves until
// SIGINT or SIGTERM.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "commandserver.h"

namespace {

void printUsage(std::FILE *to)
{
    std::fputs(
        "Usage: cmdserver [--address A] [--port N]\n"
        "A demo server for the TCP command client: greets each client, answers\n"
        "the commands Date, Time, TickCount and Quit (in any letter case) and\n"
        "says so for any other line.\n"
        "\n"
        "  --address A  address to listen on (default 127.0.0.1)\n"
        "  --port N     port to listen on, 0 to 65535 (default 9099); 0 picks a\n"
        "               free port\n"
        "  --help       show this text\n"
        "\n"
        "Prints \"listening on ADDRESS:PORT\" once ready, logs connections and\n"
        "commands to standard error, and stops on SIGINT or SIGTERM.\n",
        to);
}

bool parsePort(const char *text, std::uint16_t &port)
{
    char *end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        }
        if ((arg == "--address" || arg == "--port") && i + 1 < argc) {
            const char *value = argv[++i];
            if (arg == "--address") {
                options.address = value;
            } else if (!parsePort(value, options.port)) {
                std::fprintf(stderr, "cmdserver: invalid port '%s'\n", value);
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "cmdserver: unknown or incomplete option '%s'\n\n", arg.c_str());
        printUsage(stderr);
        return 2;
    }

    try {
        // Signals are blocked before anything can send them, so a SIGTERM
        // that comes right after the "listening" line still stops us cleanly.
        const int stopFd = openStopSignalFd();
        CommandServer server(options);
        server.listen();
        std::printf("listening on %s\n", server.endpoint().c_str());
        std::fflush(stdout);
        server.run(stopFd);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cmdserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
