/*
 * Checks two functions against tables: the answer form for a list position, including one position
 * beyond either end, and the text made from a millisecond count.
 */
#include "commandanswer.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(CommandAnswer, FormByPosition)
{
    const struct {
        int position;
        AnswerForm form;
    } cases[] = {
        {-1, AnswerForm::None},  // a typed text, no item selected
        {0, AnswerForm::Line},
        {1, AnswerForm::Line},
        {2, AnswerForm::Integer},
        {3, AnswerForm::Line},
        {4, AnswerForm::LineThenDisconnect},
        {5, AnswerForm::None},
    };
    // The streamed position tells which row failed.
    for (const auto &c : cases) EXPECT_EQ(AnswerFormAt(c.position), c.form) << c.position;
}

// INT_MIN is included because it has no positive counterpart in 32 bits, so negating it before
// writing the digits would overflow.
TEST(CommandAnswer, TickCountTextIsTheShortestDecimal)
{
    const struct {
        std::int32_t milliseconds;
        const char *text;
    } cases[] = {
        {1000, "windows 运行1000毫秒"},
        {0, "windows 运行0毫秒"},
        {-1, "windows 运行-1毫秒"},
        {INT_MAX, "windows 运行2147483647毫秒"},
        {INT_MIN, "windows 运行-2147483648毫秒"},
    };
    for (const auto &c : cases) EXPECT_EQ(TickCountText(c.milliseconds), c.text);
}

}  // namespace
