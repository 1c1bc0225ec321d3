// The Windows shell's application object in this test program, whose file
// is WINSHELL.Tests.exe: the title it takes from that name, its window,
// which takes the form into the task bar, brings it back and ends the
// program from there, and the error box for an error that escapes a
// control's event.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "exception.h"
#include "fMain.h"
#include "tapplication_win32.h"
#include "win32kit.h"

namespace {

constexpr wchar_t kTitle[] = L"Winshell";

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Handles this thread's messages until the condition holds, for at most
// five seconds.
bool WaitUntil(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

HWND FormWindow() { return Win32Kit::FormWindow(*frmMain); }

TEST(Application, TitleIsTheProgramFileNameCutAtItsFirstDotRestInLowerCase)
{
    TApplication application;
    EXPECT_EQ(TextOf(application.Handle()), kTitle);
    EXPECT_EQ(Win32Kit::ApplicationTitle(), kTitle);
}

TEST(Application, TakesTheFormIntoTheTaskBarAndBringsItBackActive)
{
    TApplication application;
    ASSERT_TRUE(application.CreateForm());
    application.Show(SW_SHOWNORMAL);
    const HWND form = FormWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(form) != FALSE; }));

    ShowWindow(application.Handle(), SW_MINIMIZE);
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(application.Handle()) && !IsWindowVisible(form); }))
        << "the form did not go with the application into the task bar";
    ShowWindow(application.Handle(), SW_RESTORE);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(form) && GetActiveWindow() == form; }))
        << "the form did not come back active with the application";
}

TEST(Application, CloseOnTheTaskBarEntryEndsTheRunWithZeroAndDestroysTheForm)
{
    TApplication application;
    ASSERT_TRUE(application.CreateForm());
    PostMessageW(application.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(application.Run(SW_SHOWNORMAL), 0);
    EXPECT_EQ(frmMain, nullptr);
}

// The box is closed from another thread, since it holds this one in its
// own loop until it is closed.
struct SeenBox {
    std::vector<std::wstring> texts;
    HWND owner = nullptr;
    bool found = false;
};

SeenBox CloseTheErrorBox()
{
    SeenBox seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HWND box = nullptr;
    while (box == nullptr && std::chrono::steady_clock::now() < deadline) {
        box = FindWindowW(L"#32770", kTitle);
        if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (box == nullptr) return seen;
    seen.found = true;
    seen.owner = GetWindow(box, GW_OWNER);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        seen.texts.push_back(TextOf(child));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return seen;
}

TEST(Application, AnErrorEscapingAControlsEventShowsTheErrorBoxOverTheForm)
{
    TApplication application;
    ASSERT_TRUE(application.CreateForm());
    application.Show(SW_SHOWNORMAL);
    // Outside the window's handlers, which catch their own: the kit's own
    // stop for the event must catch it.
    frmMain->btnConnect->OnClick = [] { throw Exception("Nothing here"); };
    const HWND button = FindWindowExW(FormWindow(), nullptr, L"Button", L"连接");
    ASSERT_NE(button, nullptr);

    SeenBox seen;
    std::thread closer([&] { seen = CloseTheErrorBox(); });
    SendMessageW(button, BM_CLICK, 0, 0);
    closer.join();
    ASSERT_TRUE(seen.found) << "no box captioned with the application title";
    EXPECT_EQ(seen.owner, FormWindow());
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), L"Nothing here."), seen.texts.end())
        << testing::PrintToString(seen.texts);
    EXPECT_TRUE(IsWindowVisible(FormWindow()));
}

}  // namespace
