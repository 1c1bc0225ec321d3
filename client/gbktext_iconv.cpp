#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "exception.h"
#include "gbktext.h"
#include "utf16text.h"

namespace {

constexpr const char *kWireCodePage = "CP936";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// Owns one iconv conversion descriptor.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // iconv_open reports failure with (iconv_t)-1, so the cast is the API.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Returns to the initial state, so a conversion never starts in the
    // state the previous one ended in.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much of in as it can, appending to out. Returns 0 when all
    // of in was taken, else the errno that stopped it (EILSEQ, EINVAL);
    // in then starts at the offending bytes.
    int convert(std::string_view &in, std::string &out)
    {
        // What iconv returns when it stops short.
        constexpr auto kFailed = static_cast<size_t>(-1);
        char buffer[1024];
        while (!in.empty()) {
            char *src = const_cast<char *>(in.data());
            size_t srcLeft = in.size();
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            int err = rc == kFailed ? errno : 0;
            out.append(buffer, static_cast<size_t>(dst - buffer));
            in.remove_prefix(in.size() - srcLeft);
            if (err != 0 && err != E2BIG) return err;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

void WriteReplacementCharacter(std::string &out, unsigned char) { out.append(kReplacementUtf8); }

// Each direction's descriptor, opened once per thread on first use: an iconv
// descriptor carries conversion state, so threads (the server's) must not
// share one. A descriptor that cannot be opened fails every conversion.
Converter &ReadyConverter(const char *to, const char *from, Converter &converter)
{
    if (!converter.ok()) {
        throw Exception(std::string("The C library cannot convert text between ") + from + " and " +
                        to +
                        ": its iconv converter for code page 936 is missing. Install the C "
                        "library's gconv modules (on Debian, the package libc6 provides them).");
    }
    converter.reset();
    return converter;
}

Converter &ToGbk()
{
    thread_local Converter converter(kWireCodePage, "UTF-8");
    return ReadyConverter(kWireCodePage, "UTF-8", converter);
}

Converter &FromGbk()
{
    thread_local Converter converter("UTF-8", kWireCodePage);
    return ReadyConverter("UTF-8", kWireCodePage, converter);
}

// Where the next Unicode tag character (U+E0000 to U+E007F, F3 A0 80 80 to
// F3 A0 81 BF) starts, or npos. glibc's iconv drops these without an error,
// so they are looked for before converting.
size_t FindTagCharacter(std::string_view utf8)
{
    for (size_t at = utf8.find("\xF3\xA0"); at != std::string_view::npos;
         at = utf8.find("\xF3\xA0", at + 1)) {
        if (utf8.size() - at >= 4 && (utf8[at + 2] == '\x80' || utf8[at + 2] == '\x81') &&
            (static_cast<unsigned char>(utf8[at + 3]) & 0xC0) == 0x80) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Converts well-formed UTF-8: each character without a GBK form is skipped
// whole and sent as "?".
void ConvertCharacters(Converter &cd, std::string_view utf8, std::string &out)
{
    while (cd.convert(utf8, out) != 0) {
        utf8.remove_prefix(Utf8SequenceLength(utf8, 0));
        out += '?';
    }
}

// As ConvertCharacters; GBK has no tag characters either, and each is sent
// as "?" too.
void ConvertWellFormed(Converter &cd, std::string_view utf8, std::string &out)
{
    for (size_t tag = FindTagCharacter(utf8); tag != std::string_view::npos;
         tag = FindTagCharacter(utf8)) {
        ConvertCharacters(cd, utf8.substr(0, tag), out);
        out += '?';
        utf8.remove_prefix(tag + 4);
    }
    ConvertCharacters(cd, utf8, out);
}

}  // namespace

// iconv is handed well-formed runs only: what it does with a malformed
// sequence (how far it skips, what it lets through) is its own, and each of
// them is one "?" here, as in the Windows converter.
std::string Utf8ToGbk(std::string_view utf8)
{
    Converter &cd = ToGbk();
    std::string out;
    out.reserve(utf8.size());
    ForEachUtf8Run(
        utf8, [&](std::string_view run) { ConvertWellFormed(cd, run, out); }, [&] { out += '?'; });
    return out;
}

std::string GbkToUtf8(std::string_view gbk, InvalidByteWriter writeInvalid)
{
    Converter &cd = FromGbk();
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    while (cd.convert(gbk, out) != 0) {
        writeInvalid(out, static_cast<unsigned char>(gbk.front()));
        gbk.remove_prefix(1);
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk) { return GbkToUtf8(gbk, WriteReplacementCharacter); }

void EnsureGbkConverter()
{
    ToGbk();
    FromGbk();
}
