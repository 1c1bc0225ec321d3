#include "logwriter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

// A pass's lines usually go out in one write; a larger buffer is written at
// once, and past the limit lines are dropped rather than kept.
constexpr std::size_t kFlushAt = std::size_t{16} * 1024;
constexpr std::size_t kBufferLimit = std::size_t{64} * 1024;
constexpr auto kRetryBroken = std::chrono::seconds(1);
constexpr auto kFinishWait = std::chrono::milliseconds(1000);

// A new open file description, so that making it non-blocking does not
// change the descriptor the server shares with whoever started it.
int reopenNonBlocking(int fd)
{
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

LogWriter::LogWriter(int fd) : fd_(fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) return;
    if (S_ISSOCK(st.st_mode)) {
        socket_ = true;
    } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        reopened_.reset(reopenNonBlocking(fd));
        if (reopened_) fd_ = reopened_.get();
    }
    // Regular files take their writes without waiting for anyone.
}

void LogWriter::add(std::string_view line)
{
    if (broken_ || buffer_.size() >= kBufferLimit) {
        ++dropped_;
        return;
    }
    if (dropped_ > 0) {
        appendStamp();
        buffer_ +=
            std::to_string(dropped_) + " log lines dropped: the log output was full or closed\n";
        reportPending_ += dropped_;
        ++reportLines_;
        dropped_ = 0;
    }
    appendStamp();
    buffer_ += line;
    buffer_ += '\n';
    if (buffer_.size() >= kFlushAt) flush();
}

void LogWriter::flush()
{
    if (broken_) {
        if (Clock::now() < retryAt_) return;
        broken_ = false;
    }
    while (!buffer_.empty() && !broken_) {
        if (writeSome() == 0) break;
    }
}

void LogWriter::finish()
{
    const auto end = Clock::now() + kFinishWait;
    flush();
    while (!buffer_.empty() && !broken_ && Clock::now() < end) {
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR) break;
        flush();
    }
}

// One write; returns the bytes written, 0 when nothing could be.
std::size_t LogWriter::writeSome()
{
    const ssize_t n = socket_
                          ? ::send(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                          : ::write(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
        buffer_.erase(0, static_cast<std::size_t>(n));
        if (buffer_.empty()) reportPending_ = reportLines_ = 0;
        return static_cast<std::size_t>(n);
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    // Gone or failing (EPIPE with SIGPIPE ignored, EIO, ENOSPC...).
    dropBuffer();
    return 0;
}

void LogWriter::dropBuffer()
{
    // Lines cut off in the middle count as dropped too; a report that never
    // went out hands its count back.
    dropped_ += static_cast<std::uint64_t>(std::count(buffer_.begin(), buffer_.end(), '\n'));
    dropped_ += reportPending_ - reportLines_;
    reportPending_ = reportLines_ = 0;
    buffer_.clear();
    broken_ = true;
    retryAt_ = Clock::now() + kRetryBroken;
}

void LogWriter::appendStamp()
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
}
