// The host text's UTF-8 to UTF-16 and back, on any bytes. UTF-8 to UTF-16
// gives each character its code units and each malformed sequence (its
// maximal subpart) one U+FFFD, all that follows kept; back to UTF-8 that is
// the text itself when it was well formed, else the text with each flaw
// replaced. UTF-16 to UTF-8, on any code units, gives well-formed UTF-8 that
// reads back as the same units, a lone surrogate as U+FFFD.

#include <string_view>

#include "fuzztarget.h"
#include "utf16text.h"
#include "utf8reference.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string &out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
}

void CheckFromUtf8(std::string_view utf8)
{
    std::u16string expected;
    std::string replaced;
    for (const Utf8Reference::Unit &unit : Utf8Reference::Units(utf8)) {
        const char32_t cp = unit.valid ? unit.code : kReplacement;
        AppendUtf16(expected, cp);
        Utf8Reference::Append(replaced, cp);
    }
    const std::u16string utf16 = Utf16FromUtf8(utf8);
    FUZZ_CHECK(utf16 == expected);
    const std::string back = Utf8FromUtf16(utf16);
    FUZZ_CHECK(back == replaced);
    if (Utf8Reference::IsWellFormed(utf8)) FUZZ_CHECK(back == utf8);
    FUZZ_CHECK(WellFormedUtf8Length(utf8) <= utf8.size());
    FUZZ_CHECK(Utf8Reference::IsWellFormed(utf8.substr(0, WellFormedUtf8Length(utf8))));
}

void CheckFromUtf16(std::u16string_view utf16)
{
    std::u16string expected;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            expected += unit;
            expected += utf16[++i];
        } else {
            expected += high || low ? static_cast<char16_t>(kReplacement) : unit;
        }
    }
    const std::string utf8 = Utf8FromUtf16(utf16);
    FUZZ_CHECK(Utf8Reference::IsWellFormed(utf8));
    FUZZ_CHECK(Utf16FromUtf8(utf8) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    CheckFromUtf8(bytes);
    // The same bytes as code units, low byte first, so surrogates are common.
    std::u16string units;
    for (std::size_t i = 0; i + 2 <= size; i += 2) {
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    CheckFromUtf16(units);
    return 0;
}

std::vector<std::string> FuzzSeeds()
{
    return {"host-1.example", "b\xC3\xBC\xE6\xB5\x8B\xE8\xAF\x95\xF0\x9D\x94\xB8\xF4\x8F\xBF\xBF",
            "a\x80"
            "b\xE6\xB5"
            "c\xF0\x9F\x98",
            "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80\xF5\xFF",
            // As UTF-16: a lone high surrogate, a pair, a lone low one.
            std::string("\x00\xD8"
                        "a\x00\x3D\xD8\x00\xDE\x00\xDC",
                        10)};
}
