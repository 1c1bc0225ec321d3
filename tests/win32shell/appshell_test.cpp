// The Windows shell's application object in this test program, whose file
// is WINSHELL.Tests.exe: the title it takes from that name, its window,
// which takes the form into the task bar, brings it back and ends the
// program from there, and the error box for an error that escapes a
// control's event, owned by the application and modal for the form.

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
#include "win32native.h"

namespace {

constexpr wchar_t kTitle[] = L"Winshell";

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

// Handles the messages already queued for this thread.
void KitPump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(Application, TitleIsTheProgramFileNameCutAtItsFirstDotRestInLowerCase)
{
    TApplication application;
    EXPECT_EQ(Win32Kit::WindowText(application.Handle()), kTitle);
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

// Real input, as the user gives it: a click at the middle of a window, and
// a key to whichever window has the focus.
void ClickAt(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
}

void PressKey(WORD key)
{
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_KEYBOARD;
    press[0].ki.wVk = press[1].ki.wVk = key;
    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, press, sizeof(INPUT));
}

bool Overlap(HWND one, HWND other)
{
    RECT a{};
    RECT b{};
    RECT both{};
    GetWindowRect(one, &a);
    GetWindowRect(other, &b);
    return IntersectRect(&both, &a, &b) != FALSE;
}

// The box is read and closed from another thread, since it holds this one
// in its own loop until it is closed. While it is up, a click on the form
// (on clickTarget, a button clear of the box) goes nowhere; Enter, pressed
// after the click, closes the box, so the click has been taken when it has.
struct SeenBox {
    std::vector<std::wstring> texts;
    HWND owner = nullptr;
    bool found = false;
    bool formEnabled = true;
    bool targetClear = false;
    bool closedByEnter = false;
};

SeenBox ClickTheFormAndCloseTheBox(HWND form, HWND clickTarget)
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
    seen.formEnabled = IsWindowEnabled(form) != FALSE;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        seen.texts.push_back(Win32Kit::WindowText(child));
    seen.targetClear = !Overlap(box, clickTarget);
    if (seen.targetClear) ClickAt(clickTarget);
    PressKey(VK_RETURN);
    while (IsWindow(box) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen.closedByEnter = !IsWindow(box);
    if (!seen.closedByEnter) PostMessageW(box, WM_COMMAND, IDOK, 0);
    return seen;
}

// The box belongs to the application, and is modal for the form as well:
// the form takes no click while it is up, and has the activation and its
// focus back once it is closed.
TEST(Application, AnErrorEscapingAControlsEventShowsTheErrorBoxModalForTheForm)
{
    TApplication application;
    ASSERT_TRUE(application.CreateForm());
    application.Show(SW_SHOWNORMAL);
    ASSERT_TRUE(WaitUntil([&] { return GetActiveWindow() == FormWindow(); }));
    // Outside the window's handlers, which catch their own: the kit's own
    // stop for the event must catch it.
    frmMain->btnConnect->OnClick = [] { throw Exception("Nothing here"); };
    int otherClicks = 0;
    frmMain->btnDisconnect->OnClick = [&] { ++otherClicks; };
    const HWND button = FindWindowExW(FormWindow(), nullptr, L"Button", L"连接");
    const HWND other = FindWindowExW(FormWindow(), nullptr, L"Button", L"断开");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(other, nullptr);
    SetFocus(button);

    SeenBox seen;
    std::thread closer([&] { seen = ClickTheFormAndCloseTheBox(FormWindow(), other); });
    SendMessageW(button, BM_CLICK, 0, 0);
    closer.join();
    ASSERT_TRUE(seen.found) << "no box captioned with the application title";
    EXPECT_EQ(seen.owner, application.Handle());
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), L"Nothing here."), seen.texts.end())
        << testing::PrintToString(seen.texts);
    EXPECT_FALSE(seen.formEnabled);
    ASSERT_TRUE(seen.targetClear) << "the box lies over the button to click";
    EXPECT_TRUE(seen.closedByEnter);
    KitPump();
    EXPECT_EQ(otherClicks, 0) << "the form took a click while the box was up";
    EXPECT_TRUE(IsWindowVisible(FormWindow()));
    EXPECT_TRUE(IsWindowEnabled(FormWindow()));
    EXPECT_EQ(GetActiveWindow(), FormWindow());
    EXPECT_EQ(GetFocus(), button);
}

}  // namespace
