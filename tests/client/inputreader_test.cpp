// The input buffer alone: bytes fed in chunks, lines and integers out.

#include "inputreader.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "clienttexts.h"
#include "exception.h"

namespace {

// The limit counts the bytes before the LF, and a CR there counts too. So 16383 bytes + CR LF pass
// (16384 before the LF), while 16384 bytes + CR LF are refused (16385 before it).
constexpr std::size_t kLimit = 16384;

std::string Bytes(std::size_t n, char c = 'a') { return std::string(n, c); }

// Feeds the chunks one by one, reading lines after each, as the component
// does after each receive.
std::vector<std::string> FeedAndReadLines(InputReader &reader,
                                          const std::vector<std::string> &chunks,
                                          TIdMaxLineAction action = maException)
{
    // When ReadLine throws, the lines gathered here are lost with the exception, so a caller that
    // assigns the result keeps its old vector.
    std::vector<std::string> lines;
    for (const std::string &chunk : chunks) {
        // Reading goes on until ReadLine has nothing to give, because one chunk can hold several
        // lines; an unfinished tail stays in the reader and is joined by the next chunk.
        reader.Feed(chunk);
        while (const auto line = reader.ReadLine(kLimit, action)) lines.emplace_back(*line);
    }
    return lines;
}

struct FramingCase {
    const char *name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;  // expected lines; empty: the read is refused
};

// Inputs with a NUL inside are built with an explicit length, since a string made from the bare
// literal would end at the NUL and "a\0b\r\n" would shrink to "a".
const FramingCase kFramingCases[] = {
    {"CR LF", {"abc\r\n"}, {"abc"}},
    {"bare LF", {"abc\n"}, {"abc"}},
    {"empty lines", {"\r\n\n"}, {"", ""}},
    {"CR CR LF keeps one CR", {"abc\r\r\n"}, {"abc\r"}},
    {"CR inside stays", {"a\rb\r\n"}, {"a\rb"}},
    {"NUL inside", {std::string("a\0b\r\n", 5)}, {std::string("a\0b", 3)}},
    {"bytes above 0x7F", {"\xC4\xE3\xBA\xC3\r\n"}, {"\xC4\xE3\xBA\xC3"}},
    {"two lines in one segment", {"one\r\ntwo\n"}, {"one", "two"}},
    {"CR LF split across receives", {"abc\r", "\n"}, {"abc"}},
    {"line split across receives", {"ab", "c", "d\r\n"}, {"abcd"}},
    {"16383 + CR LF", {Bytes(16383) + "\r\n"}, {Bytes(16383)}},
    {"16384 + LF", {Bytes(16384) + "\n"}, {Bytes(16384)}},
    {"16384 + LF in pieces", {Bytes(10000), Bytes(6384) + "\n"}, {Bytes(16384)}},
    {"16384 between short lines",
     {"Date\r\n" + Bytes(16384) + "\nTime\n"},
     {"Date", Bytes(16384), "Time"}},
    {"16384 + CR LF", {Bytes(16384) + "\r\n"}, {}},
    {"16384 + CR, LF apart", {Bytes(16384) + "\r", "\n"}, {}},
    {"16385 without LF", {Bytes(16385)}, {}},
    {"16385 without LF in pieces", {Bytes(16384), "a"}, {}},
};

TEST(InputReader, LineFraming)
{
    for (const FramingCase &c : kFramingCases) {
        SCOPED_TRACE(c.name);
        InputReader reader;
        std::vector<std::string> chunks = c.chunks;
        // An empty list of lines is the mark for refusal, so a case that merely yields no line yet
        // cannot be put in this table.
        const bool accepted = !c.lines.empty();
        // The extra line shows that the case took its own line end and no more: a stray CR or LF
        // left behind would turn up in front of "next" or as an empty line.
        if (accepted) chunks.push_back("next\r\n");
        std::vector<std::string> lines;
        const std::string error = ErrorOf([&] { lines = FeedAndReadLines(reader, chunks); });
        if (accepted) {
            std::vector<std::string> expected = c.lines;
            expected.push_back("next");
            EXPECT_EQ(error, kNoError);
            EXPECT_EQ(lines, expected);
            EXPECT_EQ(reader.Size(), 0u);
        } else {
            EXPECT_EQ(error, kTooLong);
            const std::size_t kept = reader.Size();
            // The refused bytes are still in the buffer: 16386 for 16384 + CR LF in one chunk,
            // 16385 where the LF has not come yet.
            EXPECT_GT(kept, kLimit);
            // Nothing consumed: the next read meets the same line again.
            EXPECT_EQ(ErrorOf([&] { reader.ReadLine(kLimit); }), kTooLong);
            EXPECT_EQ(reader.Size(), kept);
        }
    }
}

// The demo server feeds at most what keeps one line's worth (the limit and
// an LF) unread, into a reader capped at that size, and refuses a line by the
// same failure: the same lines come out, and the buffer never grows past it.
TEST(InputReader, FedAsTheServerFeedsItTheBufferStaysWithinOneLine)
{
    for (const FramingCase &c : kFramingCases) {
        SCOPED_TRACE(c.name);
        InputReader reader(kLimit + 1);
        // Lines are added from inside the lambda, so those read before a refusal would survive it
        // and show up in the comparison below.
        std::vector<std::string> lines;
        const std::string error = ErrorOf([&] {
            for (std::string_view chunk : c.chunks) {
                while (!chunk.empty()) {
                    // For "Date", the 16384-byte line and "Time", the first feed is 16385 bytes.
                    // Reading "Date" leaves 16379 unread, so the room is 6: the last 5 bytes of
                    // the long line and its LF. That completes the line at exactly the cap.
                    const std::size_t room = kLimit + 1 - reader.Size();
                    // Without room the loop would feed nothing and never end. A failed ASSERT
                    // leaves only the lambda, so the checks after it still run.
                    ASSERT_GT(room, 0u) << "a full buffer without a line is refused";
                    reader.Feed(chunk.substr(0, room));
                    // substr shortens a count that is too large by itself, but remove_prefix must
                    // not be given more than the view holds, hence the min.
                    chunk.remove_prefix(std::min(room, chunk.size()));
                    ASSERT_LE(reader.Capacity(), kLimit + 1);
                    while (const auto line = reader.ReadLine(kLimit)) lines.emplace_back(*line);
                }
            }
        });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(error, c.lines.empty() ? kTooLong : kNoError);
    }
}

TEST(InputReader, TrimFreesOnlyAnEmptyBufferLargerThanAsked)
{
    InputReader reader;
    reader.Feed(Bytes(1000) + "\nrest");
    ASSERT_EQ(reader.ReadLine(kLimit), Bytes(1000));
    reader.Trim(0);  // "rest" is unread: nothing changes
    EXPECT_EQ(reader.TakeAll(), "rest");
    // The feed put 1005 bytes in at once (1000, an LF and "rest"), so the buffer is well above the
    // 256 asked for below, yet not larger than its own capacity.
    const std::size_t grown = reader.Capacity();
    reader.Trim(grown);
    EXPECT_EQ(reader.Capacity(), grown);
    reader.Trim(256);
    EXPECT_EQ(reader.Capacity(), 0u);
    // Freeing the buffer leaves the reader usable: the next feed has to allocate again.
    reader.Feed("again\r\n");
    EXPECT_EQ(reader.ReadLine(kLimit), "again");
}

TEST(InputReader, SplitReturnsOverLongLinesInPiecesOfTheLimit)
{
    // An LF right after 16384 bytes belongs to that piece and gives no empty line after it. With
    // CR LF there, the cut falls before the CR, so the rest reads as an empty line. 40000 bytes
    // give 16384 + 16384 + 7232.
    const struct {
        const char *name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    } cases[] = {
        {"16384 + LF is no split", {Bytes(16384) + "\n"}, {Bytes(16384)}},
        {"16385 + LF", {Bytes(16384) + "b\n"}, {Bytes(16384), "b"}},
        {"16384 + CR LF: the CR ends the next piece", {Bytes(16384) + "\r\n"}, {Bytes(16384), ""}},
        {"16385 without LF, then the rest", {Bytes(16384), "bc", "\r\n"}, {Bytes(16384), "bc"}},
        {"two pieces and a tail",
         {Bytes(40000, 'z') + "\n"},
         {Bytes(16384, 'z'), Bytes(16384, 'z'), Bytes(7232, 'z')}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InputReader reader;
        EXPECT_EQ(FeedAndReadLines(reader, c.chunks, maSplit), c.lines);
        EXPECT_EQ(reader.Size(), 0u);
    }
}

TEST(InputReader, IntegersAndWhatFollowsThem)
{
    // An integer is four bytes, highest first and signed: 00 00 03 E8 is 3 * 256 + 232 = 1000.
    // Nothing marks it off from text, so "12:30:00" loses "12:3" (31 32 3A 33) and the line read
    // after it starts at "0:00".
    const struct {
        const char *name;
        std::vector<std::string> chunks;
        std::int32_t value;
        const char *nextLine;  // what a following line read returns; nullptr: nothing buffered
    } cases[] = {
        {"1000", {std::string("\x00\x00\x03\xE8", 4)}, 1000, nullptr},
        {"all ones", {"\xFF\xFF\xFF\xFF"}, -1, nullptr},
        {"lowest", {std::string("\x80\x00\x00\x00", 4)}, INT_MIN, nullptr},
        {"split across receives",
         {std::string("\x00\x00", 2), std::string("\x03\xE8", 2)},
         1000,
         nullptr},
        {"one byte at a time",
         {std::string(1, '\0'), std::string(1, '\0'), "\x03", "\xE8"},
         1000,
         nullptr},
        {"a text line", {"12:30:00\r\n"}, 0x31323A33, "0:00"},
        {"followed by a line", {std::string("\x00\x00\x00\x07", 4) + "ok\r\n"}, 7, "ok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InputReader reader;
        // Kept across the chunks, so that an integer returned before the last chunk fails the
        // check at the top of the next round.
        std::optional<std::int32_t> value;
        for (const std::string &chunk : c.chunks) {
            EXPECT_EQ(value, std::nullopt);  // too few bytes read as nothing, taking nothing
            reader.Feed(chunk);
            value = reader.ReadInteger();
        }
        EXPECT_EQ(value, c.value);
        if (c.nextLine != nullptr) {
            EXPECT_EQ(reader.ReadLine(kLimit), c.nextLine);
        }
        EXPECT_EQ(reader.Size(), 0u);
    }
}

TEST(InputReader, TooFewBytesConsumeNothing)
{
    InputReader reader;
    EXPECT_EQ(reader.ReadLine(kLimit), std::nullopt);
    EXPECT_EQ(reader.ReadInteger(), std::nullopt);
    // Three bytes are one short of an integer and have no LF, so both reads must leave them for
    // the next feed.
    reader.Feed("par");
    EXPECT_EQ(reader.ReadInteger(), std::nullopt);
    EXPECT_EQ(reader.ReadLine(kLimit), std::nullopt);
    EXPECT_EQ(reader.Size(), 3u);
    // The CR stays in the text taken below, as it is dropped only when an LF follows it.
    // ReadInteger is not tried here: with eight bytes buffered it would succeed and eat "part".
    reader.Feed("tial\r");
    EXPECT_EQ(reader.ReadLine(kLimit), std::nullopt);
    // The last, unterminated line of a closed stream comes back whole.
    EXPECT_EQ(reader.TakeAll(), "partial\r");
    EXPECT_EQ(reader.Size(), 0u);
    EXPECT_EQ(reader.TakeAll(), "");
}

TEST(InputReader, ClearForgetsEverythingIncludingASearchedPrefix)
{
    InputReader reader;
    reader.Feed("no end yet");
    EXPECT_EQ(reader.ReadLine(kLimit), std::nullopt);
    reader.Clear();
    EXPECT_EQ(reader.Size(), 0u);
    // The failed read had searched 10 bytes. If that position outlived Clear, the LF now at index
    // 1 would be passed over and no line found.
    reader.Feed("x\n");
    EXPECT_EQ(reader.ReadLine(kLimit), "x");
}

// Many receives of lines that straddle them: what is read stays the bytes
// fed, in order, while the buffer compacts and grows behind the reads.
TEST(InputReader, CarryOverAcrossManyReceives)
{
    std::string stream;
    std::vector<std::string> expected;
    // Lengths run from 1 to 100 bytes and the line ends are mixed, so the receives below cut the
    // lines at shifting places; receives of 1 byte also part each CR from its LF.
    for (int i = 0; i < 2000; ++i) {
        std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.');
        stream += line + (i % 3 == 0 ? "\n" : "\r\n");
        expected.push_back(std::move(line));
    }
    for (const std::size_t receive : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(receive);
        InputReader reader;
        std::vector<std::string> lines;
        for (std::size_t pos = 0; pos < stream.size(); pos += receive) {
            // Receive straight into the free space, as the component does.
            const std::size_t n = std::min(receive, stream.size() - pos);
            // The full size is asked for even when fewer bytes remain, as before a real receive
            // whose count is not known yet. Only the n bytes committed after the copy become
            // readable.
            const std::span<char> space = reader.Prepare(receive);
            ASSERT_GE(space.size(), receive);
            std::copy_n(stream.data() + pos, n, space.data());
            reader.Commit(n);
            while (const auto line = reader.ReadLine(kLimit)) lines.emplace_back(*line);
        }
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(reader.Size(), 0u);
    }
}

}  // namespace
