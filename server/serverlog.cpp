/*
 * Hands log lines either to the caller's function or to a LogWriter, and thins out floods per
 * window of one second, which opens with the first line after the last window ended.
 */
#include "serverlog.h"

namespace {
constexpr auto kWindow = std::chrono::seconds(1);
}  // namespace

ServerLog::ServerLog(const ServerOptions &options) : sink_(options.log)
{
    if (!sink_) writer_.emplace(options.logFd);
}

void ServerLog::line(std::string_view text)
{
    if (writer_) {
        writer_->add(text);
    } else {
        sink_(text);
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

bool LogRate::admit(TimePoint now, ServerLog &log, const char *kind, const std::string &source)
{
    if (now >= windowEnd_) {
        // Comes before the new line is admitted, so the count precedes it in the log: at 20 a
        // second, 25 lines in one window leave 5 to report.
        report(log, kind, source);
        windowEnd_ = now + kWindow;
        logged_ = 0;
    }
    if (logged_ < perSecond_) {
        ++logged_;
        return true;
    }
    ++unlogged_;
    return false;
}

void LogRate::report(ServerLog &log, const char *kind, const std::string &source)
{
    if (unlogged_ == 0) return;
    log.line(std::to_string(unlogged_) + " more " + kind + " from " + source);
    unlogged_ = 0;
}
