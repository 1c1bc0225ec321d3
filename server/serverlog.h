#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "logwriter.h"
#include "serveroptions.h"

// Where the server's log lines go: the caller's function when one is given,
// else a LogWriter on the given descriptor.
class ServerLog {
public:
    explicit ServerLog(const ServerOptions &options);

    void line(std::string_view text);
    // Once per loop pass.
    void flush();
    // At exit.
    void finish();

private:
    std::function<void(std::string_view)> sink_;
    std::optional<LogWriter> writer_;
};

// Keeps one client's commands in the log to a rate: the first few of each
// second are logged, the rest only counted, and the count is logged as one
// line when the next second's first command comes or the client goes.
class CommandLogRate {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Whether the command arriving at `now` is logged; first logs the count
    // of the previous second's unlogged commands.
    bool admit(TimePoint now, ServerLog &log, const std::string &peer);
    // Logs the count of unlogged commands, if there are any.
    void report(ServerLog &log, const std::string &peer);

private:
    TimePoint windowEnd_{};
    int logged_ = 0;
    std::uint64_t unlogged_ = 0;
};
