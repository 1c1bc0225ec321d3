/*
 * Checks how a byte stream is split into lines under a length limit. Each table row goes through
 * feed(), which alternates append() and next() until its chunks are used up or the reader refuses;
 * a refusal is recorded as a marker string, so one vector shows lines and refusal in order. A
 * separate test drives the reader directly to see that a refusal holds until reset().
 */
#include "linereader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMax = 16384;
const std::string kTooLong = "<too long>";

// Feeds the chunks as a connection would (never more than room() at once)
// and returns every line and refusal in order. Also checks that the buffer
// never holds more than one line's worth of bytes.
std::vector<std::string> feed(const std::vector<std::string> &chunks)
{
    LineReader reader(kMax);
    std::vector<std::string> out;
    for (std::string_view chunk : chunks) {
        do {
            // A chunk may be larger than the reader: "Date\r\n", 16384 bytes and "\nTime\n" make
            // 16396, so they need more than one pass. The loop ends only because next() has freed
            // room by the time it finds no further line.
            const std::size_t take = std::min(chunk.size(), reader.room());
            reader.append(chunk.data(), take);
            chunk.remove_prefix(take);
            // The extra byte is the LF of a line of exactly kMax bytes.
            EXPECT_LE(reader.buffered(), kMax + 1);
            EXPECT_LE(reader.capacity(), kMax + 1);
            std::string_view line;
            LineReader::Status status;
            while ((status = reader.next(line)) == LineReader::Status::Line) {
                // Copied here, because the view owns no bytes and the reader is appended to again.
                out.emplace_back(line);
            }
            if (status == LineReader::Status::TooLong) {
                out.push_back(kTooLong);
                // Nothing after the first refusal is fed, so a good line behind it must not be
                // expected.
                return out;
            }
        } while (!chunk.empty());
    }
    return out;
}

std::vector<std::string> bytewise(const std::string &text)
{
    std::vector<std::string> chunks;
    // Count and character: each byte becomes a chunk of its own, so CR and LF arrive apart.
    for (char c : text) chunks.emplace_back(1, c);
    return chunks;
}

struct Case {
    const char *name;
    std::vector<std::string> chunks;
    std::vector<std::string> expected;
};

const std::string x16383(16383, 'x');
const std::string x16384(16384, 'x');
const std::string x16385(16385, 'x');

// The limit counts a CR before it is dropped: 16383 bytes plus CR make 16384 and pass, 16384 plus
// CR make 16385 and are refused. Strings with a NUL inside need their length given, or they would
// end at it.
const Case kCases[] = {
    {"CrLfAndBareLf", {"Date\r\nTime\n"}, {"Date", "Time"}},
    {"CrLfSplitAcrossFeeds", {"Date\r", "\nTime\r", "\n"}, {"Date", "Time"}},
    {"ByteByByte", bytewise("Date\r\nTickCount\n"), {"Date", "TickCount"}},
    {"OnlyOneCrDropped", {"a\r\r\n"}, {"a\r"}},
    {"InnerCrAndNulKept", {std::string("a\rb\0c\r\n", 7)}, {std::string("a\rb\0c", 5)}},
    {"EmptyLines", {"\r\n\n"}, {"", ""}},
    {"PartialLineWaits", {"Date\r\nTi"}, {"Date"}},
    {"PipelinedInOneFeed",
     {"Date\r\nTime\r\nTickCount\r\nQuit\r\n"},
     {"Date", "Time", "TickCount", "Quit"}},
    {"LongestWithCrLf", {x16383 + "\r\n"}, {x16383}},
    {"LongestWithBareLf", {x16384 + "\n"}, {x16384}},
    {"LongestAfterShortInOneFeed", {"Date\r\n" + x16384 + "\nTime\n"}, {"Date", x16384, "Time"}},
    {"CrCountsTowardsLimit", {x16384 + "\r\n"}, {kTooLong}},
    {"OverLimitRefusedBeforeLf", {x16385}, {kTooLong}},
    {"OverLimitRefusedInSmallFeeds", {x16383, "xx"}, {kTooLong}},
    {"GoodLinesBeforeRefusal", {"Date\r\n" + x16385 + "\nTime\r\n"}, {"Date", kTooLong}},
};

// Names the case instead of dumping its bytes in test listings.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class LineReaderCases : public testing::TestWithParam<Case> {};

TEST_P(LineReaderCases, SplitsAndRefusesLines)
{
    EXPECT_EQ(feed(GetParam().chunks), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LineReaderCases, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LineReader, RefusalLastsUntilReset)
{
    LineReader reader(8);
    // Nine bytes without an LF against a limit of 8.
    reader.append("123456789", 9);
    std::string_view line;
    ASSERT_EQ(reader.next(line), LineReader::Status::TooLong);
    EXPECT_EQ(reader.room(), 0u);
    EXPECT_EQ(reader.next(line), LineReader::Status::TooLong);

    reader.reset();
    EXPECT_EQ(reader.buffered(), 0u);
    reader.append("ok\n", 3);
    ASSERT_EQ(reader.next(line), LineReader::Status::Line);
    EXPECT_EQ(line, "ok");
}

}  // namespace
