#include "gbktext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The same table runs against every platform's converter: iconv here, the
// code page functions on Windows. Both must give these bytes.
TEST(GbkText, DecodesGbkBytes)
{
    // A bad lead byte is replaced alone and the byte after it is decoded afresh: 0x81 0x7F gives
    // U+FFFD and then 0x7F, not one replacement for the pair.
    const struct {
        const char *name;
        // Held as std::string because the NUL row needs an explicit length; a plain C string would
        // end at the NUL.
        std::string gbk;
        std::string utf8;
    } cases[] = {
        {"ASCII", "Date", "Date"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"two characters", "\xC4\xE3\xBA\xC3", "你好"},
        {"ideographic space", "\xA1\xA1", "\xE3\x80\x80"},
        {"middle dot", "\xA1\xA4", "\xC2\xB7"},
        {"em dash", "\xA1\xAA", "\xE2\x80\x94"},
        {"trail byte below 0x80", "\x81\x40", "\xE4\xB8\x82"},
        {"euro sign at 0x80", "\x80", "€"},
        {"0xFF", "\xFF", "\xEF\xBF\xBD"},
        {"invalid byte between characters", "\xC4\xE3\xFF\xBA\xC3", "你\xEF\xBF\xBD好"},
        {"lead byte at the end", "ab\x81", "ab\xEF\xBF\xBD"},
        {"lead byte before a blank", "\x81 x", "\xEF\xBF\xBD x"},
        {"lead byte before 0x7F", "\x81\x7F", "\xEF\xBF\xBD\x7F"},
        {"lead byte before 0xFF", "\x81\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"user-defined area", "\xA1\x40\xAA\xA1", "\xEF\xBF\xBD@\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    }
}

TEST(GbkText, InvalidBytesGoToTheCallersWriter)
{
    const auto writeHex = [](std::string &out, unsigned char byte) {
        static const char digits[] = "0123456789ABCDEF";
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    };
    // The writer runs once for 0xFF and once for the final 0x81, which has no trail byte; the
    // valid pair between them never reaches it.
    EXPECT_EQ(GbkToUtf8("a\xFF\xC4\xE3\x81", writeHex), "a\\xFF你\\x81");
}

TEST(GbkText, EncodesToGbkWithQuestionMarkForTheRest)
{
    const struct {
        const char *name;
        std::string utf8;
        std::string gbk;
    } cases[] = {
        {"command words", "Doh! an unknown Command...", "Doh! an unknown Command..."},
        {"two characters", "你好", "\xC4\xE3\xBA\xC3"},
        {"interface text", "已经连接到远程服务器",
         "\xD2\xD1\xBE\xAD\xC1\xAC\xBD\xD3\xB5\xBD"
         "\xD4\xB6\xB3\xCC\xB7\xFE\xCE\xF1\xC6\xF7"},
        {"euro sign", "€", "\x80"},
        {"middle dot", "\xC2\xB7", "\xA1\xA4"},
        {"Hangul, not in GBK", "a한b", "a?b"},
        {"private use character", "a\xEE\x80\x80z", "a?z"},
        {"emoji, four bytes", "a\xF0\x9F\x98\x80z", "a?z"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
    }
}

// One "?" for each malformed sequence, its maximal subpart: the longest
// start of a well-formed character (a lead byte that can begin one, and the
// continuation bytes it may take next), else one byte. Whatever follows is
// kept.
TEST(GbkText, OneQuestionMarkForEachMalformedSequence)
{
    const struct {
        const char *name;
        std::string utf8;
        std::string gbk;
    } cases[] = {
        {"a stray continuation byte", "a\x80z", "a?z"},
        {"two stray continuation bytes", "a\x80\xBFz", "a??z"},
        {"a sequence cut at the end", "a\xE4\xB8", "a?"},
        {"a lead byte before letters",
         "\xE4"
         "ABcd",
         "?ABcd"},
        {"a two-byte lead before letters",
         "\xC3"
         "Acd",
         "?Acd"},
        {"0xFF before letters",
         "\xFF"
         "ABcd",
         "?ABcd"},
        {"F5, never a lead",
         "\xF5\x80\x80\x80"
         "a",
         "????a"},
        {"a three-byte start cut by a character",
         "\xE4\xB8"
         "\xE4\xBD\xA0",
         "?\xC4\xE3"},
        {"a four-byte start cut by ASCII",
         "\xF0\x9F\x98"
         "x",
         "?x"},
        {"C0, an overlong lead", "\xC0\xAF", "??"},
        {"an overlong three-byte form", "\xE0\x80\xAF", "???"},
        {"a surrogate",
         "\xED\xA0\x80"
         "a",
         "???a"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"the highest code point, a character", "\xF4\x8F\xBF\xBF", "?"},
        {"a flaw between Chinese characters",
         "\xE4\xBD\xA0\xE5\xA5"
         "\xE5\xA5\xBD",
         "\xC4\xE3?\xBA\xC3"},
        {"a tag character after a flaw",
         "\xE4"
         "\xF3\xA0\x80\x81"
         "b",
         "??b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
    }
}

const std::string kHelloUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
const std::string kHelloGbk = "\xC4\xE3\xBA\xC3";

TEST(GbkText, ConverterIsThere) { EXPECT_NO_THROW(EnsureGbkConverter()); }

TEST(GbkText, BothDirectionsWithTheirReplacements)
{
    EXPECT_EQ(Utf8ToGbk(kHelloUtf8), kHelloGbk);
    EXPECT_EQ(GbkToUtf8(kHelloGbk), kHelloUtf8);
    // The literal is split because a hex escape would otherwise take the following b as another
    // digit.
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");  // no GBK form for an emoji
    EXPECT_EQ(GbkToUtf8("a\xFF"
                        "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf8ToGbk(""), "");
}

// Each thread converts with converters of its own; none sees another's state.
TEST(GbkText, ThreadsConvertAlike)
{
    // Each thread writes only its own element and the vector is never resized, so the counts need
    // no lock.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 500; ++i) {
                if (Utf8ToGbk(kHelloUtf8) != kHelloGbk) ++wrong[t];
                if (GbkToUtf8(kHelloGbk + "\xFF") != kHelloUtf8 + "\xEF\xBF\xBD") ++wrong[t];
            }
        });
    }
    // The counts may be read only after every thread has ended.
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
