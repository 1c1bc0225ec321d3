#include "utf16text.h"

#include <gtest/gtest.h>

namespace {

// Each case both ways where the UTF-8 is well formed; text that is not
// becomes one U+FFFD for each malformed sequence (its maximal subpart) or
// lone surrogate.
TEST(Utf16Text, ConvertsBothWays)
{
    const struct {
        const char *name;
        std::string utf8;
        std::u16string utf16;
        bool roundTrip;
    } cases[] = {
        {"ASCII", "host-1.example", u"host-1.example", true},
        {"two bytes", "b\xC3\xBC", u"b\u00FC", true},
        {"three bytes", "\xE6\xB5\x8B\xE8\xAF\x95", u"\u6D4B\u8BD5", true},
        {"four bytes", "\xF0\x9D\x94\xB8", u"\U0001D538", true},
        {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"empty", "", u"", true},
        {"stray continuation",
         "a\x80"
         "b",
         u"a\uFFFDb", false},
        {"cut short", "a\xE6\xB5", u"a\uFFFD", false},
        {"cut short before letters",
         "\xE6"
         "ab",
         u"\uFFFDab", false},
        {"four-byte start cut by a character", "\xF0\x9F\x98\xE6\xB5\x8B", u"\uFFFD\u6D4B", false},
        {"F5, never a lead", "\xF5\x80", u"\uFFFD\uFFFD", false},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"overlong three", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
        if (c.roundTrip) {
            EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
        }
    }
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(Utf8FromUtf16(std::u16string(lone, 4)),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
