#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The server's log on a file descriptor (standard error by default): each
// line gets a time stamp and waits in a buffer that the loop flushes once per
// pass, so a busy server makes one write per pass instead of one per line.
//
// Writing never waits: a write is made only while poll() says the
// descriptor takes one, and is at most PIPE_BUF bytes, which a writable pipe
// or socket takes whole. While the reader does not keep up, lines past the
// buffer's limit are dropped; when writing fails (the reader is gone), the
// buffered lines are dropped. Dropped lines are counted, and the count is
// logged once, ahead of the next lines, when writing works again.
class LogWriter {
public:
    explicit LogWriter(int fd) : fd_(fd) {}

    void add(std::string_view line);
    // Writes what the descriptor takes now.
    void flush();
    // Before exit: waits a little for a slow reader to take the rest.
    void finish();

    // Lines dropped and not yet reported in a line that was written.
    std::uint64_t dropped() const { return dropped_ + reportCount_; }

private:
    void appendStamped(std::string_view line);
    bool writeSome();

    int fd_;
    std::string buffer_;
    std::uint64_t dropped_ = 0;
    // The report of dropped lines at the front of the buffer, while any of
    // it is unwritten: the count it carries and its bytes left.
    std::uint64_t reportCount_ = 0;
    std::size_t reportBytes_ = 0;
    std::time_t stampSecond_ = -1;
    std::string stamp_;
};
