#pragma once

// The main window's rules as rows of cases, run at every level the window
// is tested at: the form over the fake kit (tests/ui/form_test.cpp), the Qt
// window (tests/ui/tst_mainwindow.cpp), and, where it can reach them from
// outside, the driver of the Windows program. A rule changes here once.
// Plain data: the window's texts in UTF-8, the server's bytes as they go
// over the wire.

#include <string>
#include <vector>

#include "scriptedserver.h"

namespace FormCases {

using S = ScriptedServer;

inline const std::string kGreeting = "Welcome\r\n";
// The communication list's entries.
inline const std::string kConnected = "已经连接到远程服务器";
inline const std::string kDisconnected = "已经断开与远程服务器的连接";
inline const std::string kAnswer = "服务器应答 -> ";
inline const std::string kCommand = "命令 -> ";
// The boxes' texts, with the line break the component writes (CR LF).
inline const std::string kRefused = "Socket Error # 10061\r\nConnection refused.";
inline const std::string kReset = "Socket Error # 10054\r\nConnection reset by peer.";
inline const std::string kClosed = "Connection Closed Gracefully.";
inline const std::string kTooLong = "Max line length exceeded.";

// A row's name as a test name: letters, digits and underscores.
inline std::string TestName(const std::string &name)
{
    std::string out = name;
    for (char &c : out) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) c = '_';
    }
    return out;
}

// What the user does, in order.
enum class Act {
    ConnectToServer,      // 连接 with the scripted server's port
    ConnectToUnusedPort,  // 连接 with a port nobody listens on
    Disconnect,           // 断开
    SendDate,             // picks Date (position 0) and clicks 发送命令
    SendQuit,             // picks Quit (position 4) and clicks 发送命令
    // The form's component reads a line, as a handler would, and fails on
    // the server's close: the state before the handler handles the failure.
    ReadLineFails,
};

// The enabled states the handlers switch: the two connection buttons, and
// the command controls (Label4, cboCommands, lbCommunication,
// btnSendCommand), which always switch together.
struct EnabledStates {
    bool connect = false;
    bool disconnect = false;
    bool commands = false;
    bool operator==(const EnabledStates &) const = default;
};

// What happened last, and the states the controls are left in. Every box
// is shown after the controls took those states, never before: the user
// meets the window as it is left.
struct EnablingRow {
    std::string situation;
    std::vector<S::Step> script;  // the server's
    std::vector<Act> acts;
    EnabledStates states;
    std::vector<std::string> boxes;  // each box's text, in order
    // How many lines the list takes before an entry fails; 0: no limit.
    // Only the fake kit can bound its list.
    int listCapacity = 0;
};

inline const std::vector<EnablingRow> kEnablingRows{
    {"program start", {}, {}, {true, true, false}, {}},
    {"connect succeeded", {S::send(kGreeting)}, {Act::ConnectToServer}, {false, true, true}, {}},
    {"connect refused", {}, {Act::ConnectToUnusedPort}, {true, true, true}, {kRefused}},
    // The close read as the greeting switched the command controls off, and
    // the failed connect on again.
    {"server closes before the greeting",
     {S::close()},
     {Act::ConnectToServer},
     {true, true, true},
     {kClosed}},
    {"a full list fails the greeting's entry",
     {S::send(kGreeting)},
     {Act::ConnectToServer},
     {true, true, true},
     {"Unable to insert a line"},
     1},
    {"disconnect while connected",
     {S::send(kGreeting)},
     {Act::ConnectToServer, Act::Disconnect},
     {true, false, false},
     {}},
    {"disconnect with no connection", {}, {Act::Disconnect}, {true, false, false}, {}},
    {"command answered",
     {S::send(kGreeting), S::expect("Date\r\n"), S::send("2026-12-15\r\n")},
     {Act::ConnectToServer, Act::SendDate},
     {false, true, true},
     {}},
    // Failures that leave the connection's buttons as they were.
    {"command failed on an over-long answer",
     {S::send(kGreeting), S::expect("Date\r\n"), S::send(std::string(16385, 'x') + "\n")},
     {Act::ConnectToServer, Act::SendDate},
     {false, true, true},
     {kTooLong}},
    {"connection reset while the answer is awaited",
     {S::send(kGreeting), S::expect("Date\r\n"), S::reset()},
     {Act::ConnectToServer, Act::SendDate},
     {false, true, true},
     {kReset}},
    // Like the greeting's, the close read as the answer switched the command
    // controls off, and the failed send on again.
    {"server closes while the answer is awaited",
     {S::send(kGreeting), S::expect("Date\r\n"), S::close()},
     {Act::ConnectToServer, Act::SendDate},
     {false, true, true},
     {kClosed}},
    {"Quit after its answer",
     {S::send(kGreeting), S::expect("Quit\r\n"), S::send("Bye\r\n")},
     {Act::ConnectToServer, Act::SendQuit},
     {true, false, false},
     {}},
    {"send after a refused connect",
     {},
     {Act::ConnectToUnusedPort, Act::SendDate},
     {true, true, true},
     {kRefused, kClosed}},
    // A read that meets the server's close, before its failure is handled.
    {"the server's close met by a read",
     {S::send(kGreeting), S::close()},
     {Act::ConnectToServer, Act::ReadLineFails},
     {false, true, false},
     {}},
};

// What is put into the command field before 发送命令.
struct Choice {
    int position;                // the item picked; -1: none
    const char *text = nullptr;  // when given, put into the field after the pick
    // When given, typed into the emptied field: for a kit that completes a
    // typed text (Qt's).
    const char *keys = nullptr;
};

// One command sent after a connect, and the list from the top after it:
// each answer directly above its command, above the greeting's two entries.
struct CommandRow {
    std::string name;
    Choice choice;
    std::string wire;              // the line the server receives
    std::string answer;            // the server's bytes back
    std::vector<std::string> top;  // the entries above the greeting's, newest first
};

inline const std::string kThousand("\x00\x00\x03\xE8", 4);
inline const std::string kThousandShown = kAnswer + "windows 运行1000毫秒";

inline const std::vector<CommandRow> kCommandRows{
    {"Date", {0}, "Date\r\n", "2026-12-15\r\n", {kAnswer + "2026-12-15", kCommand + "Date"}},
    {"Time", {1}, "Time\r\n", "07:45:12\n", {kAnswer + "07:45:12", kCommand + "Time"}},
    {"TickCount 1000", {2}, "TickCount\r\n", kThousand, {kThousandShown, kCommand + "TickCount"}},
    // -1 is a real answer and is shown as one.
    {"TickCount -1",
     {2},
     "TickCount\r\n",
     "\xFF\xFF\xFF\xFF",
     {kAnswer + "windows 运行-1毫秒", kCommand + "TickCount"}},
    // The answer is 未知 in the server's code page.
    {"unknown command",
     {3},
     "Doh! an unknown Command...\r\n",
     "\xCE\xB4\xD6\xAA\r\n",
     {kAnswer + "未知", kCommand + "Doh! an unknown Command..."}},
    {"Quit", {4}, "Quit\r\n", "Bye\r\n", {kAnswer + "Bye", kCommand + "Quit", kDisconnected}},
    {"CR CR LF keeps one CR", {0}, "Date\r\n", "abc\r\r\n", {kAnswer + "abc\r", kCommand + "Date"}},
    {"NUL cuts the line",
     {1},
     "Time\r\n",
     std::string("ab\0cd\r\n", 7),
     {kAnswer + "ab", kCommand + "Time"}},
    // The answer's form follows the position, not the text.
    {"TickCount position, text edited",
     {2, "x"},
     "x\r\n",
     kThousand,
     {kThousandShown, kCommand + "x"}},
    // With no item selected nothing is read: the answer stays empty.
    {"TickCount typed, no position",
     {-1, "TickCount"},
     "TickCount\r\n",
     kThousand,
     {kAnswer, kCommand + "TickCount"}},
    {"typed, no item selected",
     {-1, "你好"},
     "\xC4\xE3\xBA\xC3\r\n",
     "",
     {kAnswer, kCommand + "你好"}},
    {"tic completes to TickCount",
     {-1, nullptr, "tic"},
     "tickCount\r\n",
     kThousand,
     {kThousandShown, kCommand + "tickCount"}},
};

}  // namespace FormCases
