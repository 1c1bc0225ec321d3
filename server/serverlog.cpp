#include "serverlog.h"

namespace {
// Commands logged per client and second; the rest are only counted. With 50
// clients flooding, the log then grows by a few MB a minute at most.
constexpr int kCommandsLoggedPerSecond = 10;
constexpr auto kWindow = std::chrono::seconds(1);
}  // namespace

ServerLog::ServerLog(const ServerOptions &options) : sink_(options.log)
{
    if (!sink_) writer_.emplace(options.logFd);
}

void ServerLog::line(std::string_view text)
{
    if (sink_) {
        sink_(text);
    } else {
        writer_->add(text);
    }
}

void ServerLog::flush()
{
    if (writer_) writer_->flush();
}

void ServerLog::finish()
{
    if (writer_) writer_->finish();
}

bool CommandLogRate::admit(TimePoint now, ServerLog &log, const std::string &peer)
{
    if (now >= windowEnd_) {
        report(log, peer);
        windowEnd_ = now + kWindow;
        logged_ = 0;
    }
    if (logged_ < kCommandsLoggedPerSecond) {
        ++logged_;
        return true;
    }
    ++unlogged_;
    return false;
}

void CommandLogRate::report(ServerLog &log, const std::string &peer)
{
    if (unlogged_ == 0) return;
    log.line(std::to_string(unlogged_) + " more commands from " + peer);
    unlogged_ = 0;
}
