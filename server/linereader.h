#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Splits the bytes a client sends into command lines, holding at most one
// line's worth of bytes, so a client can never make the server's memory grow
// with what it sends.
//
// A line ends at LF; one CR directly before the LF is dropped, any other byte
// stays. The bytes before the LF, a trailing CR included, may be at most
// maxLine; a longer line is refused as soon as that is certain, without
// waiting for its LF.
class LineReader {
public:
    enum class Status { Line, NeedMore, TooLong };

    explicit LineReader(std::size_t maxLine = 16384);

    // How many more bytes append() takes now. The caller receives at most
    // this many, which bounds the buffer to maxLine + 1 bytes.
    std::size_t room() const;
    // Adds received bytes; at most room() of them.
    void append(const char *data, std::size_t len);

    // Takes the next complete line out of the buffer. Line: `line` holds it
    // (valid until the next call). NeedMore: no complete line yet. TooLong:
    // the line being read is over the limit; it stays so until reset().
    Status next(std::string_view &line);

    // Bytes held and not yet returned as lines.
    std::size_t buffered() const { return buffer_.size() - readPos_; }
    // Bytes of memory the buffer holds: at most maxLine + 1.
    std::size_t capacity() const { return buffer_.capacity(); }
    // Drops everything held and returns the buffer's memory.
    void reset();

private:
    std::size_t maxLine_;
    std::vector<char> buffer_;
    std::size_t readPos_ = 0;  // start of the bytes not yet returned
    std::size_t scanned_ = 0;  // bytes after readPos_ already searched for LF
    bool tooLong_ = false;
};
