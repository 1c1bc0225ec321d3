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

// Keeps one kind of log line to a rate: the first few of each second are
// logged, the rest only counted, and the count is logged as one line,
// "N more KIND from SOURCE", when the next second's first line comes or the
// owner reports it.
class LogRate {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit LogRate(int perSecond) : perSecond_(perSecond) {}

    // Whether the line arriving at `now` is logged; first logs the count of
    // the previous second's lines left out.
    bool admit(TimePoint now, ServerLog &log, const char *kind, const std::string &source);
    // Logs the count of lines left out, if there are any.
    void report(ServerLog &log, const char *kind, const std::string &source);
    // Whether the second of the latest logged line is over.
    bool windowOver(TimePoint now) const { return now >= windowEnd_; }

private:
    int perSecond_;
    TimePoint windowEnd_{};
    int logged_ = 0;
    std::uint64_t unlogged_ = 0;
};
