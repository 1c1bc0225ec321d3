#include "inputreader.h"

#include <algorithm>
#include <cstring>

#include "exception.h"

std::span<char> InputReader::Prepare(std::size_t n)
{
    const std::size_t unread = Size();
    if (capacity_ - writePos_ < n) {
        // Unread bytes move to the front only when at least as many consumed
        // bytes lie before them, so each byte is moved at most once per byte
        // consumed; otherwise the buffer grows.
        if (readPos_ >= unread && readPos_ + (capacity_ - writePos_) >= n) {
            std::memmove(buffer_.get(), buffer_.get() + readPos_, unread);
        } else {
            std::size_t capacity = capacity_ == 0 ? n : capacity_;
            while (capacity < unread + n) capacity *= 2;
            capacity = std::max(std::min(capacity, capacityLimit_), unread + n);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (unread > 0) std::memcpy(grown.get(), buffer_.get() + readPos_, unread);
            buffer_ = std::move(grown);
            capacity_ = capacity;
        }
        readPos_ = 0;
        writePos_ = unread;
    }
    return {buffer_.get() + writePos_, capacity_ - writePos_};
}

void InputReader::Commit(std::size_t n) { writePos_ += n; }

void InputReader::Feed(std::string_view bytes)
{
    if (bytes.empty()) return;
    std::memcpy(Prepare(bytes.size()).data(), bytes.data(), bytes.size());
    Commit(bytes.size());
}

void InputReader::Clear() { readPos_ = writePos_ = scanned_ = 0; }

void InputReader::Trim(std::size_t keep)
{
    if (Size() > 0 || capacity_ <= keep) return;
    buffer_.reset();
    capacity_ = 0;
    Clear();
}

std::optional<std::string_view> InputReader::ReadLine(std::size_t maxLength,
                                                      TIdMaxLineAction action)
{
    // Only the bytes that arrived since the last call are searched, so a long
    // line trickling in costs linear time.
    const char *unread = buffer_.get() + readPos_;
    const std::size_t available = Size();
    const void *lf =
        available > scanned_ ? std::memchr(unread + scanned_, '\n', available - scanned_) : nullptr;
    // An over-long line is met again by the next call, so remember how far
    // the search got either way.
    scanned_ = lf != nullptr ? static_cast<std::size_t>(static_cast<const char *>(lf) - unread)
                             : available;
    if (scanned_ > maxLength) {
        if (action == maSplit) return Take(maxLength, maxLength);
        throw Exception("Max line length exceeded.", "EIdReadLnMaxLineLengthExceeded");
    }
    if (lf == nullptr) return std::nullopt;
    const std::size_t lfPos = scanned_;
    const std::size_t length = lfPos > 0 && unread[lfPos - 1] == '\r' ? lfPos - 1 : lfPos;
    return Take(length, lfPos + 1);
}

std::optional<std::int32_t> InputReader::ReadInteger()
{
    if (Size() < 4) return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(Take(4, 4).data());
    const std::uint32_t bits = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    return static_cast<std::int32_t>(bits);
}

std::string_view InputReader::TakeAll() { return Take(Size(), Size()); }

// Consumes `consumed` unread bytes and returns the first `length` of them.
// The bytes stay where they are until the next Prepare, so the view holds.
std::string_view InputReader::Take(std::size_t length, std::size_t consumed)
{
    const std::string_view taken(buffer_.get() + readPos_, length);
    readPos_ += consumed;
    scanned_ = scanned_ > consumed ? scanned_ - consumed : 0;
    if (readPos_ == writePos_) readPos_ = writePos_ = 0;
    return taken;
}
