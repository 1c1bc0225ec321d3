/*
 * Picks how a command's answer is read and words the integer one.
 */
#include "commandanswer.h"

#include <utility>

AnswerForm AnswerFormAt(int position)
{
    // The comparison is by value, -1 below 5, so negatives need their own test.
    if (position < 0 || std::cmp_greater_equal(position, kCommandItems.size()))
        return AnswerForm::None;
    return kCommandItems[static_cast<std::size_t>(position)].answer;
}

std::string TickCountText(std::int32_t milliseconds)
{
    return "windows 运行" + std::to_string(milliseconds) + "毫秒";
}
