// The input buffer driven the two ways its owners drive it, over a
// fuzzer-chosen chunking of a fuzzer-chosen stream, and compared after every
// read with a model that keeps every byte received and not yet taken:
// - as the client component does: receive into the space Prepare gives, or
//   by Feed, only when a read finds too few bytes;
// - as the demo server does: a turn feeds at most what keeps one line's worth
//   (the limit and an LF) unread, then reads every complete line, refusing an
//   over-long one; the buffer, capped at that size, never grows past it.
//
// Input: one byte for the line limit and one for the receive size (0xFF: the
// component's defaults), then steps:
//   0x00-0x7F  the peer sends the next (op + 1) input bytes as one segment
//   0x80-0x9F  ReadLine with maException
//   0xA0-0xBF  ReadLine with maSplit
//   0xC0-0xDF  ReadInteger
//   0xE0-0xEF  the peer sends (limit - 2 + op % 5) copies of the next byte
//   0xF0       TakeAll
//   0xF1       Clear, and the peer's unsent segments are dropped
//   0xF2-0xF7  switch between receiving by Prepare/Commit and by Feed
//   0xF8-0xFB  a server turn
//   0xFC-0xFF  Trim, keeping (op - 0xFC) * 16 bytes
// A client read that finds too few bytes receives at most one receive size
// from the segments sent and reads again, until it is answered or nothing is
// left.

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>

#include "exception.h"
#include "fuzztarget.h"
#include "inputreader.h"

namespace {

constexpr std::size_t kDefaultLimit = 16384;
constexpr std::size_t kDefaultReceive = 32768;

// Bytes received and not yet taken; reads answer from it by the rules alone.
class Model {
public:
    explicit Model(std::size_t limit) : limit_(limit) {}

    void Receive(std::string_view bytes) { pending_ += bytes; }
    void Clear() { pending_.clear(); }
    const std::string &Pending() const { return pending_; }

    // nullopt: too few bytes. Over-long lines: `overLong` is set and, with
    // maSplit, the first `limit` bytes come back.
    std::optional<std::string> ReadLine(TIdMaxLineAction action, bool &overLong)
    {
        const auto lf = pending_.find('\n');
        const std::size_t before = lf == std::string::npos ? pending_.size() : lf;
        overLong = before > limit_;
        if (overLong) {
            if (action == maException) return std::nullopt;
            return Take(limit_, limit_);
        }
        if (lf == std::string::npos) return std::nullopt;
        const bool cr = lf > 0 && pending_[lf - 1] == '\r';
        return Take(cr ? lf - 1 : lf, lf + 1);
    }

    std::optional<std::int32_t> ReadInteger()
    {
        if (pending_.size() < 4) return std::nullopt;
        std::int64_t value = 0;
        for (int i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(pending_[i]);
        pending_.erase(0, 4);
        return static_cast<std::int32_t>(value >= 0x80000000 ? value - 0x100000000 : value);
    }

    std::string TakeAll() { return Take(pending_.size(), pending_.size()); }

private:
    std::string Take(std::size_t length, std::size_t consumed)
    {
        std::string taken = pending_.substr(0, length);
        pending_.erase(0, consumed);
        return taken;
    }

    std::size_t limit_;
    std::string pending_;
};

class Driver {
public:
    Driver(std::size_t limit, std::size_t receiveSize)
        : reader_(limit + 1), model_(limit), limit_(limit), receiveSize_(receiveSize)
    {
    }

    void Send(std::string_view segment)
    {
        if (!segment.empty()) peer_.emplace_back(segment);
    }
    void ToggleFeed() { feed_ = !feed_; }

    void ReadLine(TIdMaxLineAction action)
    {
        for (;;) {
            bool overLong = false;
            const auto expected = model_.ReadLine(action, overLong);
            if (overLong && action == maException) {
                ExpectOverLong();
                return;
            }
            const std::optional<std::string_view> line = reader_.ReadLine(limit_, action);
            FUZZ_CHECK(line.has_value() == expected.has_value());
            if (line) {
                FUZZ_CHECK(*line == *expected);
                FUZZ_CHECK(line->size() <= limit_);
            }
            CheckHeld();
            if (line || !ReceiveOnce()) return;
        }
    }

    void ReadInteger()
    {
        for (;;) {
            const auto expected = model_.ReadInteger();
            const auto value = reader_.ReadInteger();
            FUZZ_CHECK(value == expected);
            CheckHeld();
            if (value || !ReceiveOnce()) return;
        }
    }

    void TakeAll()
    {
        FUZZ_CHECK(reader_.TakeAll() == model_.TakeAll());
        CheckHeld();
    }

    // A server turn: one receive of at most one line's worth, then every
    // complete line; an over-long line is refused as soon as it shows.
    void ServerTurn()
    {
        if (!peer_.empty() && reader_.Size() <= limit_) {
            std::string &segment = peer_.front();
            const std::size_t n =
                std::min({receiveSize_, segment.size(), limit_ + 1 - reader_.Size()});
            reader_.Feed(std::string_view(segment).substr(0, n));
            model_.Receive(std::string_view(segment).substr(0, n));
            largestRequest_ = std::max(largestRequest_, n);
            segment.erase(0, n);
            if (segment.empty()) peer_.pop_front();
            CheckHeld();
        }
        for (;;) {
            bool overLong = false;
            const auto expected = model_.ReadLine(maException, overLong);
            if (overLong) {
                ExpectOverLong();
                return;
            }
            const std::optional<std::string_view> line = reader_.ReadLine(limit_, maException);
            FUZZ_CHECK(line.has_value() == expected.has_value());
            if (!line) break;
            FUZZ_CHECK(*line == *expected);
            CheckHeld();
        }
        // Room is left for the next receive, so a server never stalls, and
        // the buffer stayed within its cap unless a client read asked for more.
        FUZZ_CHECK(reader_.Size() <= limit_);
        if (!clientReceived_) FUZZ_CHECK(reader_.Capacity() <= limit_ + 1);
    }

    void Trim(std::size_t keep)
    {
        const std::size_t capacity = reader_.Capacity();
        reader_.Trim(keep);
        const bool freed = reader_.Size() == 0 && capacity > keep;
        FUZZ_CHECK(reader_.Capacity() == (freed ? 0 : capacity));
        if (freed) clientReceived_ = false;
        CheckHeld();
    }

    void Clear()
    {
        reader_.Clear();
        model_.Clear();
        peer_.clear();
        CheckHeld();
    }

private:
    // The line stays where it was: the same failure again, nothing consumed.
    void ExpectOverLong()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                reader_.ReadLine(limit_, maException);
                FUZZ_CHECK(!"an over-long line was returned");
            } catch (const Exception &e) {
                FUZZ_CHECK(e.Message() == "Max line length exceeded.");
            }
            CheckHeld();
        }
    }

    // Receives at most one receive size of the next segment, as a socket
    // would; false when the peer has sent nothing more.
    bool ReceiveOnce()
    {
        if (peer_.empty()) return false;
        clientReceived_ = true;
        std::string &segment = peer_.front();
        const std::size_t n = std::min(receiveSize_, segment.size());
        if (feed_) {
            reader_.Feed(std::string_view(segment).substr(0, n));
            largestRequest_ = std::max(largestRequest_, n);
        } else {
            const std::span<char> space = reader_.Prepare(receiveSize_);
            FUZZ_CHECK(space.size() >= receiveSize_);
            // LFs past the bytes committed show a read that looks too far.
            std::memset(space.data(), '\n', space.size());
            std::memcpy(space.data(), segment.data(), n);
            reader_.Commit(n);
            largestRequest_ = std::max(largestRequest_, receiveSize_);
            // The space offered stays within twice what was ever held.
            peakHeld_ = std::max(peakHeld_, reader_.Size());
            FUZZ_CHECK(space.size() <= 2 * (peakHeld_ + largestRequest_));
        }
        model_.Receive(std::string_view(segment).substr(0, n));
        segment.erase(0, n);
        if (segment.empty()) peer_.pop_front();
        CheckHeld();
        return true;
    }

    // The reader holds exactly the model's bytes, and since it receives only
    // when a read wants more, never more than a line (or an integer's 3
    // bytes) short of complete plus one receive.
    void CheckHeld()
    {
        FUZZ_CHECK(reader_.Size() == model_.Pending().size());
        FUZZ_CHECK(reader_.Size() <= std::max<std::size_t>(limit_, 3) + receiveSize_);
        peakHeld_ = std::max(peakHeld_, reader_.Size());
    }

    InputReader reader_;
    Model model_;
    std::size_t limit_;
    std::size_t receiveSize_;
    std::deque<std::string> peer_;  // segments sent and not yet received
    bool feed_ = false;
    bool clientReceived_ = false;  // since the buffer was last freed
    std::size_t peakHeld_ = 0;
    std::size_t largestRequest_ = 0;
};

void Run(Driver &driver, std::size_t limit, std::string_view steps)
{
    std::size_t i = 0;
    while (i < steps.size()) {
        const auto op = static_cast<unsigned char>(steps[i++]);
        if (op < 0x80) {
            const std::size_t n = std::min<std::size_t>(op + 1U, steps.size() - i);
            driver.Send(steps.substr(i, n));
            i += n;
        } else if (op < 0xA0) {
            driver.ReadLine(maException);
        } else if (op < 0xC0) {
            driver.ReadLine(maSplit);
        } else if (op < 0xE0) {
            driver.ReadInteger();
        } else if (op < 0xF0 && i < steps.size()) {
            // Long lines about the limit, without spelling them out.
            const std::size_t n = limit + (op % 5) >= 2 ? limit + (op % 5) - 2 : 0;
            driver.Send(std::string(n, steps[i++]));
        } else if (op == 0xF0) {
            driver.TakeAll();
        } else if (op == 0xF1) {
            driver.Clear();
        } else if (op < 0xF8) {
            driver.ToggleFeed();
        } else if (op < 0xFC) {
            driver.ServerTurn();
        } else {
            driver.Trim((op - 0xFCU) * 16);
        }
    }
    // What is left is read to the end, so every byte sent is checked.
    for (std::size_t round = 0; round < steps.size() + 2; ++round) driver.ReadLine(maSplit);
    driver.TakeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) return 0;
    // Small limits and receives, so that over-long lines and lines split
    // across receives are common; with the default limit a line takes at most
    // 16 receives, as the model searches the whole of what it holds.
    const std::size_t limit = data[0] == 0xFF ? kDefaultLimit : data[0] % 40;
    const std::size_t receiveSize =
        data[1] == 0xFF ? kDefaultReceive : std::max<std::size_t>(1 + data[1] % 24, limit / 16);
    Driver driver(limit, receiveSize);
    Run(driver, limit, std::string_view(reinterpret_cast<const char *>(data) + 2, size - 2));
    return 0;
}

namespace {

// Seeds are written in the step language above.
struct Steps {
    std::string bytes;
    Steps(unsigned char limit, unsigned char receiveSize)
    {
        bytes += static_cast<char>(limit);
        bytes += static_cast<char>(receiveSize);
    }
    Steps &send(std::string_view data)
    {
        for (std::size_t i = 0; i < data.size(); i += 128) {
            const std::string_view part = data.substr(i, 128);
            bytes += static_cast<char>(part.size() - 1);
            bytes += part;
        }
        return *this;
    }
    Steps &line() { return op(0x80); }
    Steps &split() { return op(0xA0); }
    Steps &integer() { return op(0xC0); }
    Steps &fill(unsigned char over, char c) { return op(0xE0 + over).op(c); }
    Steps &takeAll() { return op(0xF0); }
    Steps &clear() { return op(0xF1); }
    Steps &feed() { return op(0xF2); }
    Steps &serverTurn() { return op(0xF8); }
    Steps &trim() { return op(0xFC); }
    Steps &op(unsigned char c)
    {
        bytes += static_cast<char>(c);
        return *this;
    }
};

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    // sv: the seeds' bytes include NULs.
    using namespace std::string_view_literals;
    return {
        // A greeting and an answer in one segment, then lines over receives.
        Steps(16, 3).send("Hello\r\nDate\r\n").line().line().send("Ti").send("me\n").line().bytes,
        // Exactly at the limit with its CR counted, then one over.
        Steps(5, 4).send("abcd\r\nabcde\nabcd\r\n").line().line().line().split().bytes,
        Steps(4, 2).send("toolong\n").line().split().line().takeAll().bytes,
        // Integers, a text line read as one, and the rest as a line.
        Steps(8, 5)
            .send("\xFF\xFF\xFF\xFF\x80")
            .integer()
            .integer()
            .send("\0\0\1Count\r\n"sv)
            .integer()
            .line()
            .bytes,
        Steps(8, 1).feed().send("\r\r\n\n\r").line().line().line().clear().send("x\n").line().bytes,
        // The component's defaults: a line one over the limit, one at it.
        Steps(0xFF, 0xFF).fill(3, 'a').line().split().clear().fill(2, 'b').send("\n").line().bytes,
        // Server turns: pipelined lines with a CR LF split between receives,
        // then a line at the limit in pieces and one over it, refused.
        Steps(8, 4)
            .send("Date\r\nTi")
            .serverTurn()
            .serverTurn()
            .send("me\r")
            .send("\n12345678\n123456789\n")
            .serverTurn()
            .serverTurn()
            .serverTurn()
            .serverTurn()
            .serverTurn()
            .bytes,
        // The server's defaults: the longest line with its CR counted is
        // refused; an idle buffer given back and used again.
        Steps(0xFF, 0xFF).fill(2, 'c').send("\r\n").serverTurn().serverTurn().clear().bytes,
        Steps(16, 8)
            .send("0123456789abcdef\n")
            .serverTurn()
            .serverTurn()
            .trim()
            .send("x\n")
            .serverTurn()
            .bytes,
    };
}
