#pragma once

// What the targets that drive the TCP client component over the scripted
// socket layer share: an input is a script of steps, read a byte at a time,
// and the seeds are written in the same steps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fakesocketapi.h"
#include "fuzztarget.h"

// Reads an input's steps: a byte at a time (0 past the end), or up to n
// bytes at once (fewer at the end).
class Steps {
public:
    explicit Steps(std::string_view bytes) : bytes_(bytes) {}
    bool Done() const { return pos_ >= bytes_.size(); }
    unsigned char Byte() { return Done() ? 0 : static_cast<unsigned char>(bytes_[pos_++]); }
    std::string_view Bytes(std::size_t n)
    {
        const std::string_view taken = bytes_.substr(pos_, n);
        pos_ += taken.size();
        return taken;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// A seed written a step at a time: a target's Script derives from it and
// names its steps by their codes and the bytes they carry.
template <typename Script>
struct StepScript {
    std::string bytes;
    Script &op(unsigned char c)
    {
        bytes += static_cast<char>(c);
        return static_cast<Script &>(*this);
    }
    Script &add(std::string_view text)
    {
        bytes += text;
        return static_cast<Script &>(*this);
    }
    // A step that carries bytes: its code, how many, then the bytes.
    Script &counted(unsigned char code, std::string_view data)
    {
        return op(code).op(static_cast<unsigned char>(data.size())).add(data);
    }
};

// The four bytes that ReadInteger reads as value: big-endian.
inline std::string IntegerBytes(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
            static_cast<char>(bits >> 8), static_cast<char>(bits)};
}

// Once the component is gone: it closed every socket it opened, each once,
// after shutting it down, and used none that was not open.
inline void CheckEverySocketClosedOnce()
{
    const FakeSocketApi::Counters &stats = FakeSocketApi::Stats();
    FUZZ_CHECK(stats.open.empty());
    FUZZ_CHECK(stats.opened == stats.closed);
    FUZZ_CHECK(stats.shutdowns == stats.closed);
    FUZZ_CHECK(stats.badCloses == 0);
    FUZZ_CHECK(stats.badUses == 0);
}
