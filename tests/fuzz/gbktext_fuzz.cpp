// Both directions of the GBK conversion on any bytes: the decoder always
// gives valid UTF-8, the encoder always gives bytes the decoder accepts,
// encoding then decoding keeps the number of characters, and the encoder
// writes one "?" for each malformed UTF-8 sequence (its maximal subpart) and
// keeps all that follows: a text converts as its characters do one by one.

#include <algorithm>
#include <optional>
#include <string_view>

#include "fuzztarget.h"
#include "gbktext.h"
#include "utf8reference.h"

namespace {

// The number of characters in strictly valid UTF-8 (shortest forms, no
// surrogates, nothing above U+10FFFF), or nullopt.
std::optional<std::size_t> Utf8CharacterCount(std::string_view text)
{
    if (!Utf8Reference::IsWellFormed(text)) return std::nullopt;
    return Utf8Reference::Units(text).size();
}

// Valid UTF-8 made from any bytes, three per character, so the round trip is
// tried on well-formed text however the bytes mutate: half of the characters
// from the Basic Multilingual Plane (where the GBK characters are), a quarter
// ASCII, a quarter from the planes above.
std::string Utf8FromBytes(std::string_view bytes)
{
    std::string text;
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
        std::uint32_t cp = 0;
        switch (b0 % 4) {
            case 0:
            case 1:
                cp = (b1 << 8) | b2;
                break;
            case 2:
                cp = b2 & 0x7F;
                break;
            default:
                cp = 0x10000 + ((((b0 >> 2) % 16) << 16) | (b1 << 8) | b2);
                break;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;  // no surrogates
        Utf8Reference::Append(text, cp);
    }
    return text;
}

std::size_t invalidBytes = 0;
void CountInvalid(std::string &, unsigned char) { ++invalidBytes; }

void CheckDecode(std::string_view gbk)
{
    const std::string utf8 = GbkToUtf8(gbk);
    const auto characters = Utf8CharacterCount(utf8);
    FUZZ_CHECK(characters.has_value());
    // Every byte is part of at most one character.
    FUZZ_CHECK(*characters <= gbk.size());
    // ASCII is the same in both.
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return (c & 0x80) == 0; })) {
        FUZZ_CHECK(utf8 == gbk);
    }
    invalidBytes = 0;
    const std::string withoutMarks = GbkToUtf8(gbk, CountInvalid);
    FUZZ_CHECK(Utf8CharacterCount(withoutMarks) == *characters - invalidBytes);
}

// Character by character: each well-formed one as it converts alone, each
// malformed sequence one "?", nothing after a flaw lost.
std::string EncodedUnitByUnit(std::string_view utf8)
{
    std::string gbk;
    std::size_t at = 0;
    for (const Utf8Reference::Unit &unit : Utf8Reference::Units(utf8)) {
        gbk += unit.valid ? Utf8ToGbk(utf8.substr(at, unit.length)) : "?";
        at += unit.length;
    }
    return gbk;
}

void CheckEncode(std::string_view utf8)
{
    const std::string gbk = Utf8ToGbk(utf8);
    FUZZ_CHECK(gbk == EncodedUnitByUnit(utf8));
    invalidBytes = 0;
    const std::string back = GbkToUtf8(gbk, CountInvalid);
    FUZZ_CHECK(invalidBytes == 0);
    FUZZ_CHECK(Utf8CharacterCount(back).has_value());
    if (const auto characters = Utf8CharacterCount(utf8)) {
        FUZZ_CHECK(Utf8CharacterCount(back) == characters);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    CheckDecode(bytes);
    CheckEncode(bytes);
    CheckEncode(Utf8FromBytes(bytes));
    return 0;
}

std::vector<std::string> FuzzSeeds()
{
    return {"Date\r\n",
            "\xC4\xE3\xBA\xC3",                          // GBK for two Chinese characters
            "\xE4\xBD\xA0\xE5\xA5\xBD",                  // the same in UTF-8
            "\x80\xA1\xA1\x81\x30",                      // euro sign, full-width space, cut pair
            "\xFF\xFE\x81",                              // never valid, and a lead byte at the end
            "\xF0\x9F\x98\x80\xE4\x41\x42\xED\xA0\x80",  // emoji, broken and surrogate UTF-8
            "a\xF3\xA0\x80\x81"
            "b",  // a tag character, which GBK lacks
            std::string("a\0b", 3),
            // Malformed sequences with letters after them.
            "\xE4"
            "ABcd",
            "\xC3"
            "Acd\xFF"
            "AB",
            "\xF0\x9F\x98"
            "x\xE0\x80\xAF\xF4\x90\x80\x80\xF5"};
}
