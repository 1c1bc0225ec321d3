#include "commands.h"

#include <algorithm>
#include <cstdio>

#include "gbk.h"

namespace {

struct Texts {
    std::string greeting =
        Utf8ToGbk("欢迎使用命令服务器！可用命令: Date, Time, TickCount, Quit\r\n");
    std::string goodbye = Utf8ToGbk("再见！\r\n");
    std::string unknownPrefix = Utf8ToGbk("未知命令: ");
    std::string tooLongBefore = Utf8ToGbk("命令太长（超过 ");
    std::string tooLongAfter = Utf8ToGbk(" 字节），连接将关闭\r\n");
    std::string perAddressBefore = Utf8ToGbk("来自此地址的连接太多（最多 ");
    std::string perAddressAfter = Utf8ToGbk(" 个），连接将关闭\r\n");
    std::string serverFull = Utf8ToGbk("服务器连接已满，连接将关闭\r\n");
};

// Converted once, on first use; the first use is at start-up (see main).
const Texts &texts()
{
    static const Texts t;
    return t;
}

bool sameWord(std::string_view line, std::string_view word)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(line, word, [&](char a, char b) { return lower(a) == lower(b); });
}

// At most kEchoMax bytes of an unknown command, so that the answer to a long
// line stays well inside the client's own line limit. The cut never splits a
// two-byte GBK character (lead bytes are 0x81 to 0xFE).
constexpr std::size_t kEchoMax = 256;

std::string_view echoPart(std::string_view line)
{
    if (line.size() <= kEchoMax) return line;
    std::size_t end = 0;
    while (end < line.size()) {
        const auto c = static_cast<unsigned char>(line[end]);
        const std::size_t step = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
        if (end + step > kEchoMax) break;
        end += step;
    }
    return line.substr(0, end);
}

std::string localTime(std::time_t now, const char *format)
{
    std::tm parts{};
    localtime_r(&now, &parts);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, format, &parts);
    return std::string(buf, n) + "\r\n";
}

}  // namespace

Clock Clock::current()
{
    timespec boot{};
    // BOOTTIME goes on while the machine sleeps, like the uptime it reports.
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return {std::time(nullptr), static_cast<std::uint64_t>(boot.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(boot.tv_nsec) / 1000000u};
}

Answer answerCommand(std::string_view line, const Clock &clock)
{
    if (sameWord(line, "date")) return {localTime(clock.now, "%Y-%m-%d"), false};
    if (sameWord(line, "time")) return {localTime(clock.now, "%H:%M:%S"), false};
    if (sameWord(line, "tickcount")) {
        // Four bytes, most significant first, of the count cut to 32 bits.
        const auto ms = static_cast<std::uint32_t>(clock.sinceBootMs);
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((ms >> (24 - 8 * i)) & 0xFFu);
        }
        return {bytes, false};
    }
    if (sameWord(line, "quit")) return {texts().goodbye, true};
    // The client's own bytes are echoed as they came: they are GBK already.
    return {texts().unknownPrefix + std::string(echoPart(line)) + "\r\n", false};
}

const std::string &greetingLine() { return texts().greeting; }

std::string lineTooLongLine(std::size_t maxLine)
{
    return texts().tooLongBefore + std::to_string(maxLine) + texts().tooLongAfter;
}

std::string tooManyFromAddressLine(int maxPerAddress)
{
    return texts().perAddressBefore + std::to_string(maxPerAddress) + texts().perAddressAfter;
}

const std::string &serverFullLine() { return texts().serverFull; }
