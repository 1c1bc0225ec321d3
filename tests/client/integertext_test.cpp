#include "integertext.h"

#include <gtest/gtest.h>

#include <climits>

#include "exception.h"

namespace {

struct Case {
    const char *text;
    std::optional<std::int32_t> value;  // nullopt: does not convert
};

const Case kCases[] = {
    {"0", 0},
    {"9099", 9099},
    {"   42", 42},  // leading blanks skipped
    {"+7", 7},
    {"-7", -7},
    {"  -0012", -12},  // leading zeros are fine
    {"2147483647", INT_MAX},
    {"-2147483648", INT_MIN},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$1F", 31},
    {"x1f", 31},
    {"X1F", 31},
    {"0x10", 16},
    {"0XaB", 171},
    {"-$10", -16},
    {"+0x10", 16},
    {"$FFFFFFFF", -1},  // 32-bit pattern taken as signed
    {"$80000000", INT_MIN},
    {"-$80000000", INT_MIN},  // negating the pattern wraps
    {"-$FFFFFFFF", 1},
    {"$7FFFFFFF", INT_MAX},
    {"$0000000000FFFFFFFF", -1},   // leading zeros do not count towards 8
    {"$100000000", std::nullopt},  // 9 significant digits
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"-x", std::nullopt},
    {"12 ", std::nullopt},  // trailing blank
    {"1 2", std::nullopt},
    {"- 1", std::nullopt},  // no blank after the sign
    {"+-1", std::nullopt},
    {"\t1", std::nullopt},  // only 0x20 is a blank
    {"1.5", std::nullopt},
    {"$G", std::nullopt},
    {"0x-1", std::nullopt},
    {"00x10", std::nullopt},
    {"12abc", std::nullopt},
};

TEST(IntegerText, ConvertsByTheTable)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(TryStrToInt(c.text), c.value);
    }
}

TEST(IntegerText, StrToIntFailsWithTheWholeUntrimmedText)
{
    EXPECT_EQ(StrToInt(" $ff"), 255);
    try {
        StrToInt(" 12 ");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "' 12 ' is not a valid integer value");
        EXPECT_EQ(e.ClassName(), "EConvertError");
    }
    // The message keeps its full length past a NUL.
    try {
        StrToInt(
            std::string("8\0"
                        "0",
                        3));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), std::string("'8") + '\0' + "0' is not a valid integer value");
    }
}

}  // namespace
