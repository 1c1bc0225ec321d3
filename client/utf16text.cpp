/*
 * Converts text between UTF-8 and UTF-16 by way of single code points. One direction decodes a
 * character at a time and writes one or two UTF-16 units; the other joins surrogate pairs and
 * appends each code point as UTF-8. Malformed input never stops a conversion. The functions keep
 * no state between calls.
 */
#include "utf16text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::size_t DecodeUtf8At(std::string_view text, std::size_t at, char32_t &c)
{
    // The caller must pass at below text.size(); only the bytes after the lead are checked for
    // length.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // Leads 0x80 to 0xC1 get 0: they are continuation bytes, or could only start an overlong form.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Smallest code point each length may carry: E0 80 80 decodes to 0, below 0x800, and is
    // refused.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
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
        // A sequence that is no character reads as U+FFFD and uses up only
        // its first byte.
        char32_t code = 0;
        const std::size_t length = DecodeUtf8At(utf8, pos, code);
        // A failed decode may leave a partial value in code, so it is overwritten.
        if (length == 0) code = kReplacement;
        pos += length == 0 ? 1 : length;
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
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
