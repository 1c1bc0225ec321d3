#include "gbktext.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

const std::string kHelloUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
const std::string kHelloGbk = "\xC4\xE3\xBA\xC3";

TEST(GbkText, ConverterIsThere) { EXPECT_NO_THROW(EnsureGbkConverter()); }

TEST(GbkText, BothDirectionsWithTheirReplacements)
{
    EXPECT_EQ(Utf8ToGbk(kHelloUtf8), kHelloGbk);
    EXPECT_EQ(GbkToUtf8(kHelloGbk), kHelloUtf8);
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
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
