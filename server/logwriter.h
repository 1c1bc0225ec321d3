#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "uniquefd.h"

// The server's log on a file descriptor (standard error by default): each
// line gets a time stamp and waits in a buffer that the loop flushes once per
// pass, so a busy server makes one write per pass instead of one per line.
//
// Writing never blocks the loop and never stops the server. Pipes and
// terminals are written through a non-blocking descriptor of their own;
// sockets with non-blocking sends. While the reader does not keep up, lines
// beyond the buffer's limit are dropped; when the reader is gone, the buffer
// is dropped and writing is tried again once a second. Dropped lines are
// counted, and the count is logged as soon as writing works again.
class LogWriter {
public:
    explicit LogWriter(int fd);

    void add(std::string_view line);
    // Writes what the descriptor takes now.
    void flush();
    // Before exit: waits a little for a slow reader to take the rest.
    void finish();

    // Lines dropped so far and not yet reported.
    std::uint64_t dropped() const { return dropped_; }

private:
    using Clock = std::chrono::steady_clock;

    void appendStamp();
    void dropBuffer();
    std::size_t writeSome();

    int fd_;
    UniqueFd reopened_;  // a non-blocking descriptor for the same pipe or tty
    bool socket_ = false;
    std::string buffer_;
    std::uint64_t dropped_ = 0;
    std::uint64_t reportPending_ = 0;  // counts in reports not yet written
    std::uint64_t reportLines_ = 0;    // how many such reports
    bool broken_ = false;
    Clock::time_point retryAt_{};
    std::int64_t stampSecond_ = -1;
    std::string stamp_;
};
