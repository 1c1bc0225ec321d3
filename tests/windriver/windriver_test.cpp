// The real tcpclient.exe, started under Wine and worked through window
// messages as a user's tools would: what its window shows, what a click
// does, what reaches a scripted loopback server, and how the program starts
// and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "formcases.h"
#include "program.h"
#include "scriptedserver.h"
#include "windowprobe.h"

namespace {

using Step = ScriptedServer::Step;

// The application title, every message box's caption: the program file's
// name up to its first ".", all but its first character in lower case.
const wchar_t kTitle[] = L"tcpclient";
const wchar_t kConnected[] = L"已经连接到远程服务器";
const std::wstring kAnswer = L"服务器应答 -> ";
const char kGreeting[] = "Welcome\r\n";

// The program started normally (or with another show command) and its
// window, with the controls the cases work.
struct Client {
    explicit Client(WORD showCommand = SW_SHOWNORMAL)
        : program(showCommand), form(program.waitForWindow(nullptr, kCaption))
    {
    }

    HWND button(const wchar_t *text) const { return ChildWith(form, L"Button", text); }
    HWND port() const { return ChildWith(form, L"Edit", L"9099"); }
    HWND commands() const { return ChildWith(form, L"ComboBox"); }
    HWND list() const { return ChildWith(form, L"ListBox"); }
    // Label4, cboCommands, lbCommunication and btnSendCommand, enabled and
    // disabled together.
    std::vector<HWND> commandControls() const
    {
        return {ChildWith(form, L"Static", L"可选命令："), commands(), list(), button(L"发送命令")};
    }

    Program program;
    HWND form;
};

void ExpectCommandControlsEnabled(const Client &client, bool enabled)
{
    for (HWND control : client.commandControls()) {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(IsWindowEnabled(control) != FALSE, enabled) << "class " << ClassOf(control);
    }
}

// Points the window at the server on this port and clicks 连接; true once
// the list holds `entries` lines and the handler has come to its end, where
// it disables 连接 (a click that comes while it runs is dropped).
bool ClickConnect(const Client &client, std::uint16_t port, int entries)
{
    SetText(client.port(), std::to_wstring(port));
    Click(client.button(L"连接"));
    return WaitUntil([&] {
        return ListCount(client.list()) == entries && !IsWindowEnabled(client.button(L"连接"));
    });
}

// Clicks 退出; true when the program then ended with exit code 0.
bool ExitsWithZero(const Client &client)
{
    Click(client.button(L"退出"));
    const auto code = client.program.waitForExit();
    return code && *code == 0;
}

struct ControlRow {
    const char *name;
    const wchar_t *className;
    const wchar_t *text;
    Place place;
    bool enabled;
};

// The window's controls as the user first sees them, in creation order;
// places in the client area at a text height of 13 pixels (96 dots per
// inch, as the Wine prefix has it).
const ControlRow kControls[] = {
    {"Label1", L"Static", L"客户端", {140, 8, 77, 16}, true},
    {"Label2", L"Static", L"主机", {9, 45, 24, 13}, true},
    {"Label3", L"Static", L"端口", {165, 45, 24, 13}, true},
    {"Bevel1", L"Static", L"", {6, 37, 233, 61}, true},
    {"Label4", L"Static", L"可选命令：", {9, 136, 60, 13}, false},
    {"Label5", L"Static", L"与服务器通信", {8, 108, 105, 13}, true},
    {"edtHost", L"Edit", L"127.0.0.1", {38, 41, 121, 21}, true},
    {"edtPort", L"Edit", L"9099", {194, 41, 41, 21}, true},
    {"btnConnect", L"Button", L"连接", {82, 69, 75, 25}, true},
    {"btnDisconnect", L"Button", L"断开", {160, 69, 75, 25}, true},
    {"cboCommands", L"ComboBox", L"Date", {9, 152, 145, 21}, false},
    {"lbCommunication", L"ListBox", L"", {8, 192, 405, 129}, false},
    {"btnExit", L"Button", L"退出", {338, 328, 75, 25}, true},
    {"btnSendCommand", L"Button", L"发送命令", {157, 150, 84, 25}, false},
};

TEST(Window, OpensWithItsCaptionPlaceAndControls)
{
    Client client;
    ASSERT_NE(client.form, nullptr) << "no visible window captioned with the program's caption";
    EXPECT_EQ(ScreenPlace(client.form), (Place{194, 111, 430, 396}));
    EXPECT_FALSE(IsZoomed(client.form));
    EXPECT_FALSE(IsIconic(client.form));

    EXPECT_EQ(ChildrenOf(client.form).size(), std::size(kControls));
    for (const ControlRow &row : kControls) {
        SCOPED_TRACE(row.name);
        HWND control = ChildWith(client.form, row.className, row.text);
        ASSERT_NE(control, nullptr) << "no child of this class with this text";
        EXPECT_EQ(PlaceInParent(control), row.place);
        EXPECT_EQ(IsWindowEnabled(control) != FALSE, row.enabled);
    }
    EXPECT_EQ(ComboItems(client.commands()),
              (std::vector<std::wstring>{L"Date", L"Time", L"TickCount",
                                         L"Doh! an unknown Command...", L"Quit"}));
    EXPECT_EQ(ListCount(client.list()), 0);
    EXPECT_TRUE(ExitsWithZero(client));
}

TEST(Connect, WritesTheGreetingAndEnablesTheCommands)
{
    ScriptedServer server({ScriptedServer::send(kGreeting)});
    Client client;
    ASSERT_NE(client.form, nullptr);

    ASSERT_TRUE(ClickConnect(client, server.port(), 2)) << "the list never held two lines";
    EXPECT_EQ(ListLines(client.list()),
              (std::vector<std::wstring>{kAnswer + L"Welcome", kConnected}));
    EXPECT_FALSE(IsWindowEnabled(client.button(L"连接")));
    EXPECT_TRUE(IsWindowEnabled(client.button(L"断开")));
    ExpectCommandControlsEnabled(client, true);
    EXPECT_TRUE(ExitsWithZero(client));
}

// A UTF-8 text of the shared rows as the window's UTF-16.
std::wstring Wide(const std::string &utf8)
{
    if (utf8.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// The command rows (formcases.h) a user's tools can play from outside: an
// item picked as it is, nothing typed. They run in one connection, the one
// that closes it last.
std::vector<FormCases::CommandRow> CommandRowsPickedAsTheyAre()
{
    std::vector<FormCases::CommandRow> rows;
    for (const FormCases::CommandRow &row : FormCases::kCommandRows) {
        if (row.choice.position >= 0 && row.choice.text == nullptr && row.choice.keys == nullptr)
            rows.push_back(row);
    }
    std::stable_partition(rows.begin(), rows.end(), [](const FormCases::CommandRow &row) {
        return row.top.back() != FormCases::kDisconnected;
    });
    return rows;
}

TEST(Commands, EachSendsItsLineAndWritesItsAnswerAboveIt)
{
    const std::vector<FormCases::CommandRow> rows = CommandRowsPickedAsTheyAre();
    std::vector<Step> script{ScriptedServer::send(kGreeting)};
    std::string wire;
    for (const FormCases::CommandRow &row : rows) {
        script.push_back(ScriptedServer::expect(row.wire));
        script.push_back(ScriptedServer::send(row.answer));
        wire += row.wire;
    }
    ScriptedServer server(script, std::chrono::seconds(60));
    Client client;
    ASSERT_NE(client.form, nullptr);
    ASSERT_TRUE(ClickConnect(client, server.port(), 2));

    std::size_t entries = 2;
    for (const FormCases::CommandRow &row : rows) {
        SCOPED_TRACE(row.name);
        SelectItem(client.commands(), row.choice.position);
        const std::wstring command = TextOf(client.commands());
        Click(client.button(L"发送命令"));
        entries += row.top.size();
        ASSERT_TRUE(
            WaitUntil([&] { return ListCount(client.list()) == static_cast<int>(entries); }));
        const std::vector<std::wstring> lines = ListLines(client.list());
        ASSERT_EQ(lines.size(), entries);
        for (std::size_t i = 0; i < row.top.size(); ++i) EXPECT_EQ(lines[i], Wide(row.top[i]));
        EXPECT_EQ(command, Wide(row.wire.substr(0, row.wire.size() - 2)));
    }
    EXPECT_TRUE(server.waitDone()) << "the client did not close after Quit";
    EXPECT_EQ(server.received(), wire);
    EXPECT_TRUE(server.failures().empty()) << testing::PrintToString(server.failures());
    EXPECT_TRUE(IsWindowEnabled(client.button(L"连接")));
    EXPECT_FALSE(IsWindowEnabled(client.button(L"断开")));
    ExpectCommandControlsEnabled(client, false);
    EXPECT_TRUE(ExitsWithZero(client));
}

// The open list shows every command, a row each: the themed combo box sizes
// it by the rows it is told to show (up to eight), not by the window's height.
TEST(Commands, TheOpenListShowsEveryCommandARowEach)
{
    ScriptedServer server({ScriptedServer::send(kGreeting)});
    Client client;
    ASSERT_NE(client.form, nullptr);
    ASSERT_TRUE(ClickConnect(client, server.port(), 2));

    const HWND combo = client.commands();
    ShowDropDown(combo, true);
    HWND list = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        list = client.program.findWindow(L"ComboLBox", nullptr);
        return list != nullptr && IsWindowVisible(list);
    })) << "the list did not open";
    RECT inside{};
    GetClientRect(list, &inside);
    EXPECT_EQ(inside.bottom - inside.top,
              static_cast<LONG>(ComboItems(combo).size()) * ComboRowHeight(combo));
    ShowDropDown(combo, false);
    EXPECT_TRUE(ExitsWithZero(client));
}

TEST(RefusedConnect, ShowsTheSocketErrorInABoxThatOkCloses)
{
    Client client;
    ASSERT_NE(client.form, nullptr);
    SetText(client.port(), std::to_wstring(ScriptedServer::unusedPort()));
    Click(client.button(L"连接"));

    HWND box = client.program.waitForWindow(L"#32770", kTitle);
    ASSERT_NE(box, nullptr) << "no message box captioned with the application title";
    EXPECT_NE(ChildWith(box, L"Static", L"Socket Error # 10061\r\nConnection refused."), nullptr)
        << "the box's texts: " << testing::PrintToString([&] {
               std::vector<std::wstring> texts;
               for (HWND child : ChildrenOf(box)) {
                   texts.push_back(TextOf(child));
               }
               return texts;
           }());
    HWND ok = ChildWith(box, L"Button", L"OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ShowsIcon(box));
    // In the middle of the screen, frame included, within 2 pixels.
    RECT frame{};
    GetWindowRect(box, &frame);
    EXPECT_NEAR(frame.left + frame.right, GetSystemMetrics(SM_CXSCREEN), 4);
    EXPECT_NEAR(frame.top + frame.bottom, GetSystemMetrics(SM_CYSCREEN), 4);
    Click(ok);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "OK did not close the box";

    EXPECT_EQ(ListCount(client.list()), 0);
    EXPECT_TRUE(IsWindowEnabled(client.button(L"连接")));
    ExpectCommandControlsEnabled(client, true);
    EXPECT_TRUE(ExitsWithZero(client));
}

TEST(Exit, WhileConnectedClosesTheConnectionWithoutAWord)
{
    ScriptedServer server({ScriptedServer::send(kGreeting)});
    Client client;
    ASSERT_NE(client.form, nullptr);
    ASSERT_TRUE(ClickConnect(client, server.port(), 2));

    EXPECT_TRUE(ExitsWithZero(client));
    EXPECT_TRUE(server.waitDone());
    EXPECT_TRUE(server.sawEndOfStream());
    EXPECT_EQ(server.received(), "");
}

// The show command in the program's start-up information decides how the
// window first shows.
TEST(Start, ShowCommand3OpensTheWindowMaximized)
{
    Client client(SW_SHOWMAXIMIZED);
    ASSERT_NE(client.form, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return IsZoomed(client.form) != FALSE; }));
}

TEST(Start, ShowCommand7StartsTheApplicationMinimized)
{
    Program program(SW_SHOWMINNOACTIVE);
    // The task bar shows the application's own window, which owns the form
    // where there is one: that window is the one minimized.
    EXPECT_TRUE(WaitUntil([&] {
        HWND form = program.findWindow(nullptr, kCaption);
        HWND owner = form != nullptr ? GetWindow(form, GW_OWNER) : nullptr;
        return form != nullptr && (IsIconic(form) || (owner != nullptr && IsIconic(owner)));
    })) << "neither the window nor its owner became minimized";
}

}  // namespace
