#include "gbktext.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr const char *kWireCodePage = "CP936";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// Owns one iconv conversion state.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of in as it can, appending to out. Returns 0 when all
    // of in was taken, else the errno that stopped it (EILSEQ, EINVAL);
    // in then starts at the offending bytes.
    int convert(std::string_view &in, std::string &out)
    {
        char buffer[1024];
        while (!in.empty()) {
            char *src = const_cast<char *>(in.data());
            size_t srcLeft = in.size();
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            int err = rc == static_cast<size_t>(-1) ? errno : 0;
            out.append(buffer, static_cast<size_t>(dst - buffer));
            in.remove_prefix(in.size() - srcLeft);
            if (err != 0 && err != E2BIG) return err;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte).
size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

void WriteReplacementCharacter(std::string &out, unsigned char) { out.append(kReplacementUtf8); }

}  // namespace

std::string Utf8ToGbk(std::string_view utf8)
{
    Converter cd(kWireCodePage, "UTF-8");
    if (!cd.ok()) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    // Each character without a GBK form is skipped whole and sent as "?".
    while (cd.convert(utf8, out) != 0) {
        const size_t skip = Utf8SequenceLength(static_cast<unsigned char>(utf8.front()));
        utf8.remove_prefix(std::min(skip, utf8.size()));
        out += '?';
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk, InvalidByteWriter writeInvalid)
{
    Converter cd("UTF-8", kWireCodePage);
    if (!cd.ok()) return std::string(gbk);
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    while (cd.convert(gbk, out) != 0) {
        writeInvalid(out, static_cast<unsigned char>(gbk.front()));
        gbk.remove_prefix(1);
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk) { return GbkToUtf8(gbk, WriteReplacementCharacter); }
