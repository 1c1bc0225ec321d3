#include "commandanswer.h"

AnswerForm AnswerFormAt(int position)
{
    switch (position) {
        case 0:  // Date
        case 1:  // Time
        case 3:  // the unknown command
            return AnswerForm::Line;
        case 2:  // TickCount
            return AnswerForm::Integer;
        case 4:  // Quit
            return AnswerForm::LineThenDisconnect;
        default:
            return AnswerForm::None;
    }
}

std::string TickCountText(std::int32_t milliseconds)
{
    return "windows 运行" + std::to_string(milliseconds) + "毫秒";
}
