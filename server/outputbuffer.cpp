#include "outputbuffer.h"

#include <algorithm>
#include <cstring>

namespace {
// An emptied buffer keeps this much; a larger one is given back, so that an
// idle connection costs next to nothing.
constexpr std::size_t kKeptOutputCapacity = 4096;
constexpr std::size_t kFirstCapacity = 256;
}  // namespace

bool OutputBuffer::append(std::string_view bytes)
{
    if (bytes.empty()) return true;
    if (end_ - begin_ + bytes.size() > limit_) return false;
    if (end_ + bytes.size() > capacity_) {
        compact();
        if (end_ + bytes.size() > capacity_) grow(end_ + bytes.size());
    }
    std::memcpy(data_.get() + end_, bytes.data(), bytes.size());
    end_ += bytes.size();
    return true;
}

void OutputBuffer::consume(std::size_t n)
{
    n = std::min(n, end_ - begin_);
    begin_ += n;
    sentTotal_ += n;
    if (begin_ == end_) {
        begin_ = end_ = 0;
        if (capacity_ > kKeptOutputCapacity) {
            data_.reset();
            capacity_ = 0;
        }
    } else if (begin_ >= capacity_ / 2) {
        compact();
    }
}

void OutputBuffer::compact()
{
    if (begin_ == 0) return;
    std::memmove(data_.get(), data_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
}

// Called with the sent part already moved out, so `needed` <= limit_.
void OutputBuffer::grow(std::size_t needed)
{
    const std::size_t next = std::min(limit_, std::max({needed, 2 * capacity_, kFirstCapacity}));
    auto bigger = std::make_unique_for_overwrite<char[]>(next);
    if (end_ > 0) std::memcpy(bigger.get(), data_.get(), end_);
    data_ = std::move(bigger);
    capacity_ = next;
}
