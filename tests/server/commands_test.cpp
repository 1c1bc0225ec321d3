/*
 * Checks how a command line and a clock reading turn into answer bytes, by direct calls with no
 * socket or running server. The tests feed a fixed time and tick count to answerCommand, mostly
 * through a small helper, and compare raw bytes, line end included. Expected Chinese text is
 * converted to GBK first, because the answers are in that encoding. The time zone is state of the
 * whole process, so the date test swaps it case by case through a scoped guard.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gbk.h"

namespace {

// 2026-12-15 07:45:12 UTC.
constexpr std::time_t kMorning = 1797320712;
// 2026-12-15 20:00:05 UTC, already the next day east of UTC+4.
constexpr std::time_t kEvening = 1797364805;

// Sets the time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char *tz)
    {
        // Copied before setenv, which may invalidate the pointer getenv returned. The flag tells
        // an unset TZ from one set to an empty string.
        if (const char *old = std::getenv("TZ")) old_ = old, hadOld_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (hadOld_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library drop the test's zone too; changing the variable alone may leave it
        // cached.
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

std::string answer(std::string_view line, std::time_t now = kMorning, std::uint64_t ms = 0)
{
    return answerCommand(line, Clock{now, ms}).bytes;
}

struct ClockCase {
    const char *tz;
    std::time_t now;
    const char *date;
    const char *time;
};

// POSIX offsets count westward, so "CST-8" is eight hours ahead of UTC: 20:00:05 becomes 04:00:05
// on the 16th. "EST5" is five hours behind.
TEST(Commands, DateAndTimeAreLocal)
{
    // POSIX zone rules, so no zone database is needed.
    const ClockCase cases[] = {
        {"UTC0", kMorning, "2026-12-15\r\n", "07:45:12\r\n"},
        {"CST-8", kMorning, "2026-12-15\r\n", "15:45:12\r\n"},
        {"CST-8", kEvening, "2026-12-16\r\n", "04:00:05\r\n"},
        {"EST5", kMorning, "2026-12-15\r\n", "02:45:12\r\n"},
    };
    for (const auto &c : cases) {
        TimeZone zone(c.tz);
        EXPECT_EQ(answer("Date", c.now), c.date) << c.tz;
        EXPECT_EQ(answer("Time", c.now), c.time) << c.tz;
    }
}

// The answer has no line end. For 0x7'8000'00FE the upper 7 is dropped and 80 00 00 FE remains.
// Expected strings with zero bytes need an explicit length, or they would end at the first zero.
TEST(Commands, TickCountIsFourBytesBigEndianCutTo32Bits)
{
    const struct {
        std::uint64_t ms;
        std::string bytes;
    } cases[] = {
        {0, std::string(4, '\0')},
        {0x12345678, "\x12\x34\x56\x78"},
        {0xFFFFFFFF, "\xFF\xFF\xFF\xFF"},
        {0x1'0000'0001, std::string("\0\0\0\x01", 4)},
        {0x7'8000'00FE, std::string("\x80\0\0\xFE", 4)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(answer("TickCount", kMorning, c.ms), c.bytes) << std::hex << c.ms;
    }
}

TEST(Commands, WordsMatchInAnyLetterCaseAndNothingElse)
{
    const std::string unknown = Utf8ToGbk("未知命令: ");
    const struct {
        std::string line;
        std::string expected;  // "" : a known command
        bool closes = false;
    } cases[] = {
        {"date", ""},
        {"DATE", ""},
        {"tIME", ""},
        {"tickCount", ""},
        {"QUIT", "", true},
        {"quit", "", true},
        {" Date", unknown + " Date\r\n"},
        {"Date ", unknown + "Date \r\n"},
        {"Dates", unknown + "Dates\r\n"},
        {"", unknown + "\r\n"},
        {"Doh! an unknown Command...", unknown + "Doh! an unknown Command...\r\n"},
        // The client's GBK bytes come back untouched ("你好").
        {"\xC4\xE3\xBA\xC3", unknown + "\xC4\xE3\xBA\xC3\r\n"},
    };
    const std::string goodbye = answer("Quit");
    for (const auto &c : cases) {
        const Answer a = answerCommand(c.line, Clock{kMorning, 7});
        EXPECT_EQ(a.close, c.closes) << c.line;
        if (!c.expected.empty()) {
            EXPECT_EQ(a.bytes, c.expected) << c.line;
        } else if (c.closes) {
            EXPECT_EQ(a.bytes, goodbye) << c.line;
        } else {
            // Only recognition is checked here; the exact bytes of these commands are covered by
            // the tests above.
            EXPECT_EQ(a.bytes.find(unknown), std::string::npos) << c.line;
        }
    }
}

TEST(Commands, LongUnknownCommandIsCutWithoutSplittingACharacter)
{
    const std::string unknown = Utf8ToGbk("未知命令: ");
    // 255 ASCII bytes, then a two-byte character that would end past byte 256.
    const std::string line = std::string(255, 'a') + "\xC4\xE3" + std::string(16000, 'b');
    // The character would fill bytes 256 and 257, so both its bytes go and 255 remain.
    EXPECT_EQ(answer(line), unknown + std::string(255, 'a') + "\r\n");

    // C4 C4 is itself a valid pair, so 128 whole characters fill the 256 bytes exactly.
    const std::string wide = std::string(8000, '\xC4');  // lead bytes only
    const std::string echoed = answer(wide).substr(unknown.size());
    EXPECT_EQ(echoed, std::string(256, '\xC4') + "\r\n");
}

TEST(Commands, FixedTextsAreSingleGbkLines)
{
    const std::string lines[] = {greetingLine(), lineTooLongLine(16384), answer("Quit")};
    for (const auto &line : lines) {
        // Stops the test before size() - 2 could wrap around.
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        // gbkForLog shows undecodable bytes as \xNN, so finding none means the text decoded. The
        // line end is cut off first because control bytes are escaped as well.
        EXPECT_EQ(gbkForLog(line.substr(0, line.size() - 2)).find("\\x"), std::string::npos)
            << "not valid GBK";
    }
    EXPECT_EQ(greetingLine().substr(0, 4), "\xBB\xB6\xD3\xAD");  // "欢迎"
    EXPECT_EQ(answer("Quit").substr(0, 4), "\xD4\xD9\xBC\xFB");  // "再见"
    // The refusal names the limit the server was given.
    EXPECT_NE(lineTooLongLine(1000).find(" 1000 "), std::string::npos);
}

TEST(Gbk, LogTextIsReadable)
{
    // In the last case 0D cannot be a second byte, so C4 is escaped alone and decoding resumes at
    // 0D, which keeps the following pair intact.
    const struct {
        std::string gbk;
        std::string shown;
    } cases[] = {
        {"Date", "Date"},
        {"\xC4\xE3\xBA\xC3", "你好"},
        {"a\x01"
         "b\r",
         "a\\x01b\\x0D"},
        {"\xFF"
         "ok",
         "\\xFFok"},
        {"ok\xC4", "ok\\xC4"},               // lead byte without its second byte
        {"\xC4\r\xC4\xE3", "\\xC4\\x0D你"},  // character cut by a control byte
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gbkForLog(c.gbk), c.shown);
    }
}

}  // namespace
