#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

// What a line read does with a line longer than its limit.
enum TIdMaxLineAction {
    maException,  // fail with "Max line length exceeded." and consume nothing
    maSplit,      // return the first limit bytes as a line; the rest follows
};

// The input buffer of a connection: bytes received and not yet taken by a
// read. It never touches a socket; its owner receives straight into the free
// space (Prepare, then Commit) and asks for lines and integers. A read that
// finds too few bytes says so (nullopt) and consumes nothing.
//
// Views returned by a read point into the buffer and stay valid until the
// next read, Prepare, Feed, Clear or Trim.
//
// The client reads through it and so does the demo server, which feeds it at
// most one line's worth of bytes and caps its growth at that.
class InputReader {
public:
    // The buffer grows by doubling, but not past capacityLimit bytes unless a
    // Prepare asks for more room than that leaves.
    explicit InputReader(std::size_t capacityLimit = SIZE_MAX) : capacityLimit_(capacityLimit) {}

    // Returns at least n writable bytes after the unread ones.
    std::span<char> Prepare(std::size_t n);
    // Appends the first n bytes of the space the last Prepare returned.
    void Commit(std::size_t n);
    // Appends bytes (Prepare, copy, Commit).
    void Feed(std::string_view bytes);
    // Forgets every unread byte.
    void Clear();
    // Frees the buffer when nothing is unread and it holds more than `keep`
    // bytes, so that an idle owner costs next to nothing.
    void Trim(std::size_t keep);

    // The bytes up to the next LF, without the LF and one CR before it. A line
    // is over-long when more than maxLength bytes stand before its LF (a
    // trailing CR counted), or when more than maxLength bytes are buffered
    // without an LF; with maException that throws Exception and keeps the
    // bytes, with maSplit the first maxLength bytes come back as a line.
    std::optional<std::string_view> ReadLine(std::size_t maxLength,
                                             TIdMaxLineAction action = maException);
    // Four bytes in network byte order as a signed 32-bit integer.
    std::optional<std::int32_t> ReadInteger();
    // Takes every unread byte: the last, unterminated line of a closed stream.
    std::string_view TakeAll();

    std::size_t Size() const { return writePos_ - readPos_; }
    std::size_t Capacity() const { return capacity_; }

private:
    std::string_view Take(std::size_t length, std::size_t consumed);

    // Bytes [readPos_, writePos_) of buffer_ are unread. Consumed bytes are
    // moved out of the way only when Prepare needs the room, so a read never
    // shifts the buffer.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacityLimit_;
    std::size_t capacity_ = 0;
    std::size_t readPos_ = 0;
    std::size_t writePos_ = 0;
    std::size_t scanned_ = 0;  // bytes after readPos_ already searched for LF
};
