#include "utf16text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// What the bytes at text[at] hold by the table of well-formed UTF-8: how
// many of them fit the start of a character, and whether that start is a
// whole character.
struct Utf8Scan {
    std::size_t fitted = 0;
    bool complete = false;
    char32_t code = 0;
};

// The length a lead byte announces (0 for a byte that leads nothing: a
// continuation byte, C0, C1 or F5 to FF), and the range its second byte
// must fall in: the narrower ranges shut out overlong forms (E0, F0),
// surrogates (ED) and code points beyond U+10FFFF (F4).
struct Utf8Lead {
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
};

Utf8Lead ReadUtf8Lead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return {2};
    if (lead == 0xE0) return {3, 0xA0};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3};
    if (lead == 0xF0) return {4, 0x90};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    if (lead >= 0xF1 && lead <= 0xF3) return {4};
    return {};
}

Utf8Scan ScanUtf8At(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, true, lead};
    const auto [length, low, high] = ReadUtf8Lead(lead);
    if (length == 0) return {1, false, 0};
    Utf8Scan scan{1, false, static_cast<char32_t>(lead & (0x7F >> length))};
    for (; scan.fitted < length && at + scan.fitted < text.size(); ++scan.fitted) {
        const auto next = static_cast<unsigned char>(text[at + scan.fitted]);
        const bool second = scan.fitted == 1;
        if (next < (second ? low : 0x80) || next > (second ? high : 0xBF)) break;
        scan.code = (scan.code << 6) | (next & 0x3F);
    }
    scan.complete = scan.fitted == length;
    return scan;
}

}  // namespace

std::size_t DecodeUtf8At(std::string_view text, std::size_t at, char32_t &c)
{
    const Utf8Scan scan = ScanUtf8At(text, at);
    if (!scan.complete) return 0;
    c = scan.code;
    return scan.fitted;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    return ScanUtf8At(text, at).fitted;
}

std::size_t WellFormedUtf8Length(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Scan scan = ScanUtf8At(text, at);
        if (!scan.complete) break;
        at += scan.fitted;
    }
    return at;
}

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    const std::size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // U+20AC has length 3: the lead is E0 | 2 = E2, then 82 and AC follow.
    out += static_cast<char>(kLeads[length] | (c >> (6 * (length - 1))));
    for (std::size_t i = length - 1; i > 0; --i) {
        out += static_cast<char>(0x80 | ((c >> (6 * (i - 1))) & 0x3F));
    }
}

std::u16string Utf16FromUtf8(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // A malformed sequence reads as one U+FFFD.
        char32_t code = 0;
        std::size_t length = DecodeUtf8At(utf8, pos, code);
        if (length == 0) {
            code = kReplacement;
            length = Utf8SequenceLength(utf8, pos);
        }
        pos += length;
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        if (IsHighSurrogate(utf16[i]) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            // The increment consumes the low surrogate, which would otherwise be read again as a
            // lone one.
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (IsHighSurrogate(utf16[i]) || IsLowSurrogate(utf16[i])) {
            code = kReplacement;
        }
        AppendUtf8(out, code);
    }
    return out;
}
