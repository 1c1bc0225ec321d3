#include "logwriter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace {

// A pass's lines usually go out in one write; a larger buffer is written at
// once, and past the limit lines are dropped rather than kept.
constexpr std::size_t kFlushAt = std::size_t{16} * 1024;
constexpr std::size_t kBufferLimit = std::size_t{64} * 1024;
constexpr auto kFinishWait = std::chrono::milliseconds(1000);

// Whether the descriptor takes a write now, or would fail it at once.
bool writable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLOUT, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

void LogWriter::add(std::string_view line)
{
    if (buffer_.size() >= kBufferLimit) {
        ++dropped_;
        return;
    }
    if (buffer_.empty() && dropped_ > 0) {
        // Written first, so that it can be told apart while it is unwritten.
        appendStamped(std::to_string(dropped_) +
                      " log lines dropped: the log output was full or closed");
        reportCount_ = dropped_;
        reportBytes_ = buffer_.size();
        dropped_ = 0;
    }
    appendStamped(line);
    if (buffer_.size() >= kFlushAt) flush();
}

void LogWriter::flush()
{
    while (!buffer_.empty() && writable(fd_, 0) && writeSome()) {
    }
}

void LogWriter::finish()
{
    const auto end = std::chrono::steady_clock::now() + kFinishWait;
    flush();
    while (!buffer_.empty() && std::chrono::steady_clock::now() < end) {
        if (!writable(fd_, 100)) continue;
        if (!writeSome()) break;
    }
}

// One write; false when nothing more can be written now.
bool LogWriter::writeSome()
{
    const ssize_t n = ::write(fd_, buffer_.data(), std::min<std::size_t>(buffer_.size(), PIPE_BUF));
    if (n > 0) {
        const auto written = static_cast<std::size_t>(n);
        buffer_.erase(0, written);
        reportBytes_ -= std::min(reportBytes_, written);
        if (reportBytes_ == 0) reportCount_ = 0;  // the report is out
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    // The reader is gone, or the output fails (EPIPE with SIGPIPE ignored,
    // EIO, ENOSPC...): every line not wholly written is dropped, and an
    // unwritten report hands its count back instead of counting as a line.
    auto lines = static_cast<std::uint64_t>(std::count(buffer_.begin(), buffer_.end(), '\n'));
    if (reportCount_ > 0) lines = lines - 1 + reportCount_;
    dropped_ += lines;
    reportCount_ = 0;
    reportBytes_ = 0;
    buffer_.clear();
    return false;
}

void LogWriter::appendStamped(std::string_view line)
{
    const std::time_t now = std::time(nullptr);
    if (now != stampSecond_) {
        std::tm parts{};
        localtime_r(&now, &parts);
        char text[32];
        const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &parts);
        stamp_.assign(text, n);
        stampSecond_ = now;
    }
    buffer_ += stamp_;
    buffer_ += line;
    buffer_ += '\n';
}
