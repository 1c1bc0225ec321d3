#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "serverlog.h"

// What the server keeps per source address: how many connections it holds,
// against a limit, and how fast its lines reach the log. One peer opening
// connections, or opening and resetting them as fast as it can, then takes
// neither every seat nor the log.
//
// An address is known while it holds a connection, and afterwards until its
// counts of lines left out are logged.
class Sources {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Source {
        std::string host;
        int connections = 0;
        LogRate events;    // opens, refusals and closes
        LogRate commands;  // command lines
    };

    explicit Sources(int maxPerAddress) : maxPerAddress_(maxPerAddress) {}

    // Counts a new connection from `host`; nullptr (nothing counted) when
    // the address already holds its limit. The entry stays valid until the
    // connection is given back with closed().
    Source *open(const std::string &host);
    void closed(Source &source);
    // Whether a connection line of `host` is logged at `now`; for a
    // connection, through the entry it holds.
    bool admitEvent(const std::string &host, TimePoint now, ServerLog &log);
    static bool admitEvent(Source &source, TimePoint now, ServerLog &log);
    // Whether a command line from `source` is logged at `now`.
    static bool admitCommand(Source &source, TimePoint now, ServerLog &log);
    // Logs the counts left out of seconds that are over, and forgets the
    // addresses that hold nothing and have nothing left to log. Once a second
    // is often enough.
    void sweep(TimePoint now, ServerLog &log);
    // Logs every count left out (at exit).
    void reportAll(ServerLog &log);
    bool empty() const { return sources_.empty(); }

private:
    Source &find(const std::string &host);

    int maxPerAddress_;
    std::unordered_map<std::string, Source> sources_;
};
