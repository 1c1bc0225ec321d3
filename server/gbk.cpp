#include "gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace {

class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("no text converter from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as much of `in` as it can, appending to `out`. Returns false
    // at an invalid or incomplete sequence, with `in` left at its start.
    bool convert(std::string_view &in, std::string &out)
    {
        char buf[256];
        while (!in.empty()) {
            char *src = const_cast<char *>(in.data());
            std::size_t srcLeft = in.size();
            char *dst = buf;
            std::size_t dstLeft = sizeof buf;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buf, dst - buf);
            in.remove_prefix(in.size() - srcLeft);
            if (rc == static_cast<std::size_t>(-1) && err != E2BIG) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

void appendEscaped(std::string &out, unsigned char byte)
{
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8)
{
    Converter toGbk("GBK", "UTF-8");
    std::string out;
    if (!toGbk.convert(utf8, out)) {
        throw std::runtime_error("text has no GBK form");
    }
    return out;
}

std::string gbkForLog(std::string_view gbk)
{
    // Command words are printable ASCII: no converter needed.
    bool plain = true;
    for (const char c : gbk) {
        plain = plain && c >= 0x20 && c < 0x7F;
    }
    if (plain) return std::string(gbk);

    Converter toUtf8("UTF-8", "GBK");
    std::string out;
    // Control characters are escaped first, so the converter sees only
    // printable runs; an invalid GBK byte is escaped and the rest goes on.
    while (!gbk.empty()) {
        std::size_t run = 0;
        while (run < gbk.size() && static_cast<unsigned char>(gbk[run]) >= 0x20 &&
               gbk[run] != 0x7F) {
            ++run;
        }
        std::string_view text = gbk.substr(0, run);
        while (!toUtf8.convert(text, out)) {
            appendEscaped(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
        }
        gbk.remove_prefix(run);
        if (!gbk.empty()) {
            appendEscaped(out, static_cast<unsigned char>(gbk.front()));
            gbk.remove_prefix(1);
        }
    }
    return out;
}
