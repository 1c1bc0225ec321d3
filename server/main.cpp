// cmdserver: the demo command server. Parses its options and serves until
// SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cmdline.h"
#include "commandserver.h"
#include "gbktext.h"

namespace {

int serve(const ServerOptions &options)
{
    // The greeting and answers are code page 936 text; refuse to start
    // rather than send the wrong bytes.
    EnsureGbkConverter();
    // Signals are blocked before anything can send them, so a SIGTERM that
    // comes right after the "listening" line still stops us cleanly.
    const int stopFd = openStopSignalFd();
    CommandServer server(options);
    server.listen();
    std::printf("listening on %s\n", server.endpoint().c_str());
    std::fflush(stdout);
    server.run(stopFd);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // A log reader or client that goes away must cost a dropped line or a
    // connection, never the server.
    std::signal(SIGPIPE, SIG_IGN);
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(usageText().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::puts("cmdserver " CMDSERVER_VERSION);
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "cmdserver: %s\n\n%s", line.error.c_str(), usageText().c_str());
            return 2;
        case CommandLine::Action::Serve:
            break;
    }
    try {
        return serve(line.options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cmdserver: %s\n", e.what());
        return 1;
    }
}
