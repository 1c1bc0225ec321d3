#include "gbk.h"

#include <cstdio>

namespace {

// Bytes of a client's line shown in the log.
constexpr std::size_t kLogLineMax = 200;

void appendEscaped(std::string &out, unsigned char byte)
{
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
}

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string gbkForLog(std::string_view gbk)
{
    std::string out;
    // Control characters are escaped first, so the converter sees only
    // printable runs; an invalid GBK byte inside a run is escaped too.
    while (!gbk.empty()) {
        std::size_t run = 0;
        while (run < gbk.size() && !isControl(static_cast<unsigned char>(gbk[run]))) ++run;
        out += GbkToUtf8(gbk.substr(0, run), appendEscaped);
        gbk.remove_prefix(run);
        if (!gbk.empty()) {
            appendEscaped(out, static_cast<unsigned char>(gbk.front()));
            gbk.remove_prefix(1);
        }
    }
    return out;
}

std::string commandLogLine(std::string_view peer, std::string_view line)
{
    return std::string(peer) + " command \"" + gbkForLog(line.substr(0, kLogLineMax)) +
           (line.size() > kLogLineMax ? "...\"" : "\"");
}
