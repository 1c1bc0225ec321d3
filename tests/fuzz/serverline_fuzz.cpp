// The demo server's handling of one line from a client, which may send any
// bytes: the answer, and the log line.
// - A command word in any letter case gets its answer: Date and Time a
//   line, TickCount four bytes, Quit the goodbye and the close.
// - Anything else is echoed after the unknown-command prefix: the whole
//   line when it has at most 256 bytes, else a prefix of at most 256 bytes
//   that ends between characters (a GBK lead byte 0x81-0xFE takes the next
//   byte with it) and falls short only by a pair that would not fit.
// - The log line is well-formed UTF-8 without control characters (C0, DEL,
//   C1), whatever the line held: the peer, the line's first 200 bytes as
//   shown, in quotes, "..." when more followed.

#include <algorithm>
#include <string_view>

#include "commands.h"
#include "fuzztarget.h"
#include "gbk.h"
#include "utf8reference.h"

namespace {

constexpr std::size_t kEchoMax = 256;
constexpr std::size_t kLogLineMax = 200;
const Clock kClock{1700000000, 0x0123456789ABCDEFULL};
const std::string kPeer = "127.0.0.1:50000";

bool IsWord(std::string_view line, std::string_view word)
{
    return line.size() == word.size() &&
           std::equal(line.begin(), line.end(), word.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

// Whether a walk by GBK characters from the start ends exactly at the end.
bool EndsBetweenCharacters(std::string_view gbk)
{
    std::size_t at = 0;
    while (at < gbk.size()) {
        const auto c = static_cast<unsigned char>(gbk[at]);
        at += c >= 0x81 && c <= 0xFE ? 2 : 1;
    }
    return at == gbk.size();
}

void CheckEcho(std::string_view line, const Answer &answer)
{
    static const std::string prefix = [] {
        const std::string empty = answerCommand("", kClock).bytes;
        return empty.substr(0, empty.size() - 2);
    }();
    FUZZ_CHECK(!answer.close);
    const std::string_view bytes = answer.bytes;
    FUZZ_CHECK(bytes.size() >= prefix.size() + 2);
    FUZZ_CHECK(bytes.substr(0, prefix.size()) == prefix);
    FUZZ_CHECK(bytes.substr(bytes.size() - 2) == "\r\n");
    const std::string_view echo = bytes.substr(prefix.size(), bytes.size() - prefix.size() - 2);
    FUZZ_CHECK(line.substr(0, echo.size()) == echo);
    if (line.size() <= kEchoMax) {
        FUZZ_CHECK(echo.size() == line.size());
        return;
    }
    FUZZ_CHECK(echo.size() <= kEchoMax);
    FUZZ_CHECK(EndsBetweenCharacters(echo));
    // Shorter than the limit only by a pair that would not fit.
    if (echo.size() < kEchoMax) {
        FUZZ_CHECK(echo.size() == kEchoMax - 1);
        const auto next = static_cast<unsigned char>(line[echo.size()]);
        FUZZ_CHECK(next >= 0x81 && next <= 0xFE);
    }
}

void CheckAnswer(std::string_view line)
{
    const Answer answer = answerCommand(line, kClock);
    if (IsWord(line, "date") || IsWord(line, "time")) {
        FUZZ_CHECK(!answer.close);
        FUZZ_CHECK(answer.bytes.size() == (IsWord(line, "date") ? 12U : 10U));
        FUZZ_CHECK(answer.bytes.substr(answer.bytes.size() - 2) == "\r\n");
    } else if (IsWord(line, "tickcount")) {
        FUZZ_CHECK(!answer.close);
        FUZZ_CHECK(answer.bytes == std::string("\x89\xAB\xCD\xEF"));
    } else if (IsWord(line, "quit")) {
        FUZZ_CHECK(answer.close);
        FUZZ_CHECK(answer.bytes.size() > 2);
    } else {
        CheckEcho(line, answer);
    }
}

// Well-formed UTF-8 with no control character, C1 included.
bool IsPrintableUtf8(std::string_view text)
{
    for (const Utf8Reference::Unit &unit : Utf8Reference::Units(text)) {
        if (!unit.valid) return false;
        if (unit.code < 0x20 || (unit.code >= 0x7F && unit.code <= 0x9F)) return false;
    }
    return true;
}

void CheckLogLine(std::string_view line)
{
    const std::string log = commandLogLine(kPeer, line);
    FUZZ_CHECK(IsPrintableUtf8(log));
    const std::string head = kPeer + " command \"";
    FUZZ_CHECK(log.compare(0, head.size(), head) == 0);
    const std::string_view tail = line.size() > kLogLineMax ? "...\"" : "\"";
    FUZZ_CHECK(log.size() >= head.size() + tail.size());
    FUZZ_CHECK(log.compare(log.size() - tail.size(), tail.size(), tail) == 0);
    FUZZ_CHECK(IsPrintableUtf8(gbkForLog(line)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    CheckAnswer(line);
    CheckLogLine(line);
    return 0;
}

std::vector<std::string> FuzzSeeds()
{
    return {"Date", "tIcKcOuNt", "QUIT", " Time", "Doh! an unknown Command...",
            // GBK with control characters and bytes that start no character.
            std::string("\xC4\xE3\xBA\xC3\r\t\x7F\xFF\x80\x81\0z", 14),
            // 255 bytes, then a pair across the echo's limit.
            std::string(255, 'a') + "\xC4\xE3" + "tail",
            // Pairs up to the log's cut and beyond it.
            std::string(99, 'b') + std::string(60, '\xB0') + std::string(120, 'c')};
}
