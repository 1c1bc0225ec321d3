#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The main window's rules that need no toolkit: how the answer to a command
// is read, and the texts it writes to the communication list (UTF-8).

// What a send reads after its line has gone out.
enum class AnswerForm {
    None,                // a typed text with no item selected: nothing is read
    Line,                // one text line
    Integer,             // 4 bytes, a big-endian signed integer
    LineThenDisconnect,  // one text line, then the connection is closed
};

// The commands the window offers, in the order of its list, and how the
// answer at each position is read.
struct CommandItem {
    std::string_view text;
    AnswerForm answer;
};
inline constexpr std::array<CommandItem, 5> kCommandItems{{
    {"Date", AnswerForm::Line},
    {"Time", AnswerForm::Line},
    {"TickCount", AnswerForm::Integer},
    {"Doh! an unknown Command...", AnswerForm::Line},
    {"Quit", AnswerForm::LineThenDisconnect},
}};

// The answer is chosen by the command's position in the list, not by its
// text; any position outside the list (-1 when none is selected) reads
// nothing.
AnswerForm AnswerFormAt(int position);

inline constexpr std::string_view kConnectedEntry = "已经连接到远程服务器";
inline constexpr std::string_view kDisconnectedEntry = "已经断开与远程服务器的连接";
// Put in front of a greeting or an answer, and of a command.
inline constexpr std::string_view kAnswerArrow = "服务器应答 -> ";
inline constexpr std::string_view kCommandArrow = "命令 -> ";

// The answer text of an integer: "windows 运行", the number in its shortest
// decimal form, "毫秒".
std::string TickCountText(std::int32_t milliseconds);
