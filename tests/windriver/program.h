#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

// The bound of every wait for the program: generous, since the first
// window in a fresh Wine prefix brings up Wine's desktop as well.
inline constexpr std::chrono::milliseconds kWaitLimit{20000};

// The caption of the program's main window.
inline constexpr wchar_t kCaption[] = L"基于tcp的简单客户/服务器程序－客户端";

// Checks `holds` every 20 ms until it is true or `limit` has passed, and
// returns its last answer.
template <typename Condition>
bool WaitUntil(Condition holds, std::chrono::milliseconds limit = kWaitLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return holds();
        }
        Sleep(20);
    }
    return true;
}

// The program under test, tcpclient.exe (its path in the environment
// variable TCPCLIENT_EXE, or the one given), started as the shell starts a
// program: with a show command in its start-up information. A program still
// running when the object goes is ended.
class Program {
public:
    explicit Program(WORD showCommand = SW_SHOWNORMAL);
    Program(const std::wstring &path, WORD showCommand);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The program's top-level window of this class with this caption (either
    // may be null: any), visible or not; null when there is none.
    HWND findWindow(const wchar_t *className, const wchar_t *caption) const;
    // As findWindow, but waits until such a window is visible; null when
    // none became visible within the wait limit.
    HWND waitForWindow(const wchar_t *className, const wchar_t *caption) const;
    // The exit code once the program has ended within the wait limit.
    std::optional<DWORD> waitForExit() const;

private:
    PROCESS_INFORMATION process_{};
};
