// The server's line reader driven the way the server drives it — receive at
// most room() bytes, take lines out — in fuzzer-chosen steps, and compared
// after every step with a model that keeps the whole pending stream.
//
// Input: one byte for the limit (0xFF: the default reader), then steps:
//   0x00-0x7F  receive the next (op + 1) input bytes, as many as room() allows
//   0x80-0xBF  next() once
//   0xC0-0xFC  next() until it returns no line
//   0xFD       receive room() copies of the next input byte (unless LF)
//   0xFE       reset()

#include <algorithm>
#include <string_view>

#include "fuzztarget.h"
#include "linereader.h"

namespace {

constexpr std::size_t kDefaultLimit = 16384;

// Every byte received and not yet returned as a line; a line is refused once
// more than `limit` bytes stand before its LF, or are held without an LF.
class Model {
public:
    explicit Model(std::size_t limit) : limit_(limit) {}

    void receive(std::string_view bytes) { stream_ += bytes; }
    void reset()
    {
        stream_.clear();
        head_ = 0;
        tooLong_ = false;
    }
    std::size_t pending() const { return stream_.size() - head_; }

    LineReader::Status next(std::string &line)
    {
        if (tooLong_) return LineReader::Status::TooLong;
        const auto lf = stream_.find('\n', head_);
        const std::size_t before = (lf == std::string::npos ? stream_.size() : lf) - head_;
        if (before > limit_) {
            tooLong_ = true;
            return LineReader::Status::TooLong;
        }
        if (lf == std::string::npos) return LineReader::Status::NeedMore;
        line = stream_.substr(head_, before);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Taken lines stay in stream_ (erasing each would cost quadratic
        // time) until they are most of it.
        head_ = lf + 1;
        if (head_ > 4096 && head_ > stream_.size() / 2) {
            stream_.erase(0, head_);
            head_ = 0;
        }
        return LineReader::Status::Line;
    }

private:
    std::size_t limit_;
    std::string stream_;
    std::size_t head_ = 0;  // start of the bytes not yet taken
    bool tooLong_ = false;
};

class Driver {
public:
    Driver(LineReader &reader, std::size_t limit) : reader_(reader), model_(limit), limit_(limit) {}

    void receive(std::string_view bytes)
    {
        bytes = bytes.substr(0, reader_.room());
        reader_.append(bytes.data(), bytes.size());
        model_.receive(bytes);
        checkHeld();
    }

    // Returns whether a line came out.
    bool next()
    {
        std::string_view line;
        std::string expectedLine;
        const auto status = reader_.next(line);
        FUZZ_CHECK(status == model_.next(expectedLine));
        if (status == LineReader::Status::Line) FUZZ_CHECK(line == expectedLine);
        // Without a line to take, the reader must let the caller receive.
        if (status == LineReader::Status::NeedMore) FUZZ_CHECK(reader_.room() > 0);
        checkHeld();
        return status == LineReader::Status::Line;
    }

    void drain()
    {
        // Each line takes at least its LF, so this ends within limit + 2 rounds.
        for (std::size_t i = 0; i < limit_ + 2 && next(); ++i) {
        }
    }

    void reset()
    {
        reader_.reset();
        model_.reset();
        FUZZ_CHECK(reader_.buffered() == 0);
        FUZZ_CHECK(reader_.room() > 0);
    }

private:
    // What the reader holds is exactly what the model holds, and never more
    // than one longest line with its LF, counting what room() still allows.
    void checkHeld() const
    {
        FUZZ_CHECK(reader_.buffered() == model_.pending());
        FUZZ_CHECK(reader_.buffered() + reader_.room() <= limit_ + 1);
    }

    LineReader &reader_;
    Model model_;
    std::size_t limit_;
};

void Run(LineReader &reader, std::size_t limit, std::string_view steps)
{
    Driver driver(reader, limit);
    std::size_t i = 0;
    while (i < steps.size()) {
        const auto op = static_cast<unsigned char>(steps[i++]);
        if (op < 0x80) {
            const std::size_t n = std::min<std::size_t>(op + 1U, steps.size() - i);
            driver.receive(steps.substr(i, n));
            i += n;
        } else if (op < 0xC0) {
            driver.next();
        } else if (op < 0xFD) {
            driver.drain();
        } else if (op == 0xFD && i < steps.size()) {
            // Not with LF: thousands of empty lines cost time and reach
            // nothing that a few do not.
            const char c = steps[i++];
            if (c != '\n') driver.receive(std::string(reader.room(), c));
        } else if (op == 0xFE) {
            driver.reset();
        }
    }
    driver.drain();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view steps(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (data[0] == 0xFF) {
        LineReader reader;
        Run(reader, kDefaultLimit, steps);
    } else {
        // Small limits, so that lines over the limit are common.
        const std::size_t limit = data[0] % 48;
        LineReader reader(limit);
        Run(reader, limit, steps);
    }
    return 0;
}

namespace {

// Seeds are written in the step language above.
struct Steps {
    std::string bytes;
    explicit Steps(unsigned char limit) : bytes(1, static_cast<char>(limit)) {}
    Steps &receive(std::string_view data)
    {
        for (std::size_t i = 0; i < data.size(); i += 128) {
            const std::string_view part = data.substr(i, 128);
            bytes += static_cast<char>(part.size() - 1);
            bytes += part;
        }
        return *this;
    }
    Steps &next() { return op(0x80); }
    Steps &drain() { return op(0xC0); }
    Steps &fill(char c) { return op(0xFD).op(static_cast<unsigned char>(c)); }
    Steps &reset() { return op(0xFE); }
    Steps &op(unsigned char c)
    {
        bytes += static_cast<char>(c);
        return *this;
    }
};

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        Steps(8)
            .receive("Date\r\nTime\nTick")
            .next()
            .next()
            .next()
            .receive("Count\r\n")
            .drain()
            .bytes,
        Steps(5).receive("abcde\nabcd\r\n").drain().bytes,  // exactly at the limit
        Steps(5).receive("abcdef\nx\n").drain().bytes,      // one over, with its LF
        Steps(5).receive("abc").next().receive("def").next().reset().receive("ok\n").drain().bytes,
        Steps(4).receive("\r\r\n\n\r").receive("\n").drain().bytes,
        Steps(0).receive("\n\r\nx\n").drain().bytes,
        // The default limit: one line too long, then one exactly at it.
        Steps(0xFF)
            .fill('a')
            .next()
            .reset()
            .receive("\n")
            .fill('b')
            .drain()
            .receive("\n")
            .drain()
            .bytes,
    };
}
