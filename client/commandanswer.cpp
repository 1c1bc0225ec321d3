/*
 * Finds a command's answer form by its table position, None outside the table, and words a
 * millisecond count.
 */
#include "commandanswer.h"

AnswerForm AnswerFormAt(int position)
{
    if (position < 0 || position >= int(kCommandItems.size())) return AnswerForm::None;
    return kCommandItems[std::size_t(position)].answer;
}

std::string TickCountText(std::int32_t milliseconds)
{
    return "windows 运行" + std::to_string(milliseconds) + "毫秒";
}
