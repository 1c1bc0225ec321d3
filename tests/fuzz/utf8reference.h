#pragma once

// The fuzz targets' own reading of UTF-8, written apart from the client's
// so that each can check the other: by the code points a byte sequence can
// still stand for rather than by a table of byte ranges.
//
// A unit is a well-formed character, or a malformed sequence: its maximal
// subpart, the longest run of bytes that can still begin a well-formed
// character (at least one byte).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Utf8Reference {

struct Unit {
    std::size_t length = 0;
    bool valid = false;
    char32_t code = 0;  // for a valid unit
};

// Whether some well-formed character of `length` bytes begins with the k
// bytes whose payload bits are `bits`.
inline bool CanBeginCharacter(std::uint32_t bits, std::size_t k, std::size_t length)
{
    constexpr std::uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    constexpr std::uint32_t kHighest[] = {0, 0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
    const unsigned missing = 6 * static_cast<unsigned>(length - k);
    std::uint32_t low = bits << missing;
    std::uint32_t high = low | ((1U << missing) - 1);
    low = std::max(low, kLowest[length]);
    high = std::min(high, kHighest[length]);
    if (low > high) return false;
    // Not only surrogates.
    return !(low >= 0xD800 && high <= 0xDFFF);
}

inline Unit UnitAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t bits = 0;
    if ((lead & 0x80) == 0) return {1, true, lead};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, bits = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, bits = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, bits = lead & 0x07;
    } else {
        return {1, false, 0};
    }
    if (!CanBeginCharacter(bits, 1, length)) return {1, false, 0};
    std::size_t k = 1;
    for (; k < length && at + k < text.size(); ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) break;
        const std::uint32_t longer = (bits << 6) | (next & 0x3F);
        if (!CanBeginCharacter(longer, k + 1, length)) break;
        bits = longer;
    }
    return {k, k == length, k == length ? bits : 0};
}

inline std::vector<Unit> Units(std::string_view text)
{
    std::vector<Unit> units;
    for (std::size_t at = 0; at < text.size(); at += units.back().length) {
        units.push_back(UnitAt(text, at));
    }
    return units;
}

inline bool IsWellFormed(std::string_view text)
{
    for (const Unit &unit : Units(text)) {
        if (!unit.valid) return false;
    }
    return true;
}

inline void Append(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace Utf8Reference
