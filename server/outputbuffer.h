#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// The answers waiting to go out to one client. Its memory never exceeds the
// limit, the bytes already sent included: the sent part is moved out once
// it is at least half the buffer, and an append that would still not fit is
// refused, so a client that reads slowly while keeping a backlog cannot make
// the server grow.
class OutputBuffer {
public:
    explicit OutputBuffer(std::size_t limit) : limit_(limit) {}

    // Adds the bytes, or nothing and false when they do not fit the limit.
    bool append(std::string_view bytes);
    // The bytes not yet sent.
    std::string_view pending() const { return {data_.get() + begin_, end_ - begin_}; }
    bool empty() const { return begin_ == end_; }
    // Marks the first n pending bytes as sent.
    void consume(std::size_t n);

    // Bytes of memory held; never more than the limit.
    std::size_t capacity() const { return capacity_; }
    // Bytes sent over the buffer's whole life.
    std::uint64_t sentTotal() const { return sentTotal_; }

private:
    void compact();
    void grow(std::size_t needed);

    std::size_t limit_;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // first byte not yet sent
    std::size_t end_ = 0;
    std::uint64_t sentTotal_ = 0;
};
