#include "linereader.h"

#include <algorithm>
#include <cstring>

namespace {
// A buffer that grew for a long line gives its memory back once it is empty,
// so an idle connection costs next to nothing.
constexpr std::size_t kKeepCapacity = 256;
}  // namespace

LineReader::LineReader(std::size_t maxLine) : maxLine_(maxLine) {}

std::size_t LineReader::room() const
{
    if (tooLong_) return 0;
    // The longest acceptable line plus its LF.
    return maxLine_ + 1 - buffered();
}

void LineReader::append(const char *data, std::size_t len)
{
    len = std::min(len, room());
    if (buffer_.size() + len > buffer_.capacity() && readPos_ > 0) {
        // Lines already returned make room before the buffer grows.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(readPos_));
        readPos_ = 0;
    }
    const std::size_t needed = buffer_.size() + len;
    if (needed > buffer_.capacity()) {
        // Grown by hand: never past one line's worth, so a connection
        // holding a long partial line costs no more than that line.
        buffer_.reserve(std::min(maxLine_ + 1, std::max(needed, 2 * buffer_.capacity())));
    }
    buffer_.insert(buffer_.end(), data, data + len);
}

LineReader::Status LineReader::next(std::string_view &line)
{
    if (tooLong_) return Status::TooLong;

    const char *start = buffer_.data() + readPos_;
    const std::size_t avail = buffered();
    // Only the bytes not searched before: a line that trickles in byte by
    // byte is searched once in all, not once per byte.
    // (An empty buffer may have no storage at all, and memchr must not be
    // handed a null pointer even for zero bytes.)
    const void *lf =
        avail > scanned_ ? std::memchr(start + scanned_, '\n', avail - scanned_) : nullptr;
    if (lf == nullptr) {
        scanned_ = avail;
        if (avail > maxLine_) {
            tooLong_ = true;
            return Status::TooLong;
        }
        // Move the partial line to the front so room() counts only it.
        if (readPos_ > 0) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(readPos_));
            readPos_ = 0;
        }
        if (buffer_.empty() && buffer_.capacity() > kKeepCapacity) {
            std::vector<char>().swap(buffer_);
        }
        return Status::NeedMore;
    }

    std::size_t len = static_cast<const char *>(lf) - start;
    if (len > maxLine_) {
        tooLong_ = true;
        return Status::TooLong;
    }
    readPos_ += len + 1;
    scanned_ = 0;
    if (len > 0 && start[len - 1] == '\r') --len;
    line = std::string_view(start, len);
    return Status::Line;
}

void LineReader::reset()
{
    std::vector<char>().swap(buffer_);
    readPos_ = 0;
    scanned_ = 0;
    tooLong_ = false;
}
