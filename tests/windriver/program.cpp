#include "program.h"

#include <cwchar>
#include <iterator>
#include <stdexcept>
#include <string>

#include "windowprobe.h"

namespace {

std::wstring ProgramPath()
{
    const wchar_t *path = _wgetenv(L"TCPCLIENT_EXE");
    if (path == nullptr || *path == L'\0') {
        throw std::runtime_error("TCPCLIENT_EXE does not name the program to test");
    }
    return path;
}

struct WindowQuery {
    DWORD processId;
    const wchar_t *className;
    const wchar_t *caption;
    HWND found = nullptr;
};

std::wstring CaptionOf(HWND window)
{
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, static_cast<int>(std::size(caption)));
    return caption;
}

// Returning FALSE stops the enumeration, so the first match is kept. A null class or caption in
// the query matches any window of the process.
BOOL CALLBACK MatchWindow(HWND window, LPARAM context)
{
    auto &query = *reinterpret_cast<WindowQuery *>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == query.processId &&
        (query.className == nullptr || IsClass(window, query.className)) &&
        (query.caption == nullptr || CaptionOf(window) == query.caption)) {
        query.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

Program::Program(WORD showCommand) : Program(ProgramPath(), showCommand) {}

Program::Program(const std::wstring &path, WORD showCommand)
{
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showCommand;
    // A Unix path such as /work/build/app/tcpclient.exe names the file on
    // the current drive, which under Wine is the one that maps /.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_)) {
        throw std::runtime_error("CreateProcessW failed with error " +
                                 std::to_string(GetLastError()));
    }
}

Program::~Program()
{
    // A wait of 0 only asks whether the program still runs. TerminateProcess returns before the
    // process is gone, so a second, bounded wait follows.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 255);
        WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kWaitLimit.count()));
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND Program::findWindow(const wchar_t *className, const wchar_t *caption) const
{
    WindowQuery query{process_.dwProcessId, className, caption};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND Program::waitForWindow(const wchar_t *className, const wchar_t *caption) const
{
    HWND window = nullptr;
    WaitUntil([&] {
        window = findWindow(className, caption);
        return window != nullptr && IsWindowVisible(window);
    });
    // Checked again because a wait that ran out may leave a window that was found but is still
    // hidden.
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

std::optional<DWORD> Program::waitForExit() const
{
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kWaitLimit.count())) !=
        WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}
