// The program's entry on Windows: the application's title and window, the
// form, the show request the process was started with, the message loop,
// the error boxes and the exit code. The program takes no command line.

#include <windows.h>

#include <memory>
#include <string>

#include "apptitle_win32.h"
#include "errortext.h"
#include "exception.h"
#include "fMain.h"
#include "gbktext.h"
#include "win32kit.h"
#include "wintext.h"

namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";

// The program file's full path.
std::wstring ModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

HWND g_form = nullptr;
bool g_formHiddenWithApplication = false;

// Gives the activation to the form whenever the application's window would
// take it (its task-bar entry clicked, Alt+Tab), unless a box is up.
void ActivateForm()
{
    if (g_form != nullptr && IsWindowVisible(g_form) && IsWindowEnabled(g_form))
        SetActiveWindow(g_form);
}

// The form goes into the task bar with the application and comes back with
// it. The system does so only for owned pop-up windows, and the form is an
// overlapped one.
void FollowApplication(WPARAM sizeType)
{
    if (g_form == nullptr) return;
    if (sizeType == SIZE_MINIMIZED && IsWindowVisible(g_form)) {
        g_formHiddenWithApplication = true;
        ShowWindow(g_form, SW_HIDE);
    } else if (sizeType == SIZE_RESTORED && g_formHiddenWithApplication) {
        g_formHiddenWithApplication = false;
        ShowWindow(g_form, SW_SHOW);
        ActivateForm();
    }
}

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_SETFOCUS:
            ActivateForm();
            return 0;
        case WM_SIZE:
            FollowApplication(wParam);
            return 0;
        case WM_CLOSE:
            // The close command of the task-bar entry ends the program as
            // the window's close box does.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The application's own window: never seen itself (it has no size), it
// bears the task-bar entry with the title and the icon, and owns the form.
HWND CreateApplicationWindow(const std::wstring &title)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW applicationClass{};
    applicationClass.cbSize = sizeof applicationClass;
    applicationClass.lpfnWndProc = ApplicationProc;
    applicationClass.hInstance = instance;
    applicationClass.hIcon = LoadIconW(instance, L"MAINICON");
    applicationClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    applicationClass.lpszClassName = kApplicationClass;
    RegisterClassExW(&applicationClass);
    const int left = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int top = GetSystemMetrics(SM_CYSCREEN) / 2;
    return CreateWindowExW(0, kApplicationClass, title.c_str(),
                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                           left, top, 0, 0, nullptr, nullptr, instance, nullptr);
}

// The application's error box for an error that escaped a handler.
void ShowException(const std::exception &error)
{
    const HWND owner = g_form != nullptr && IsWindowVisible(g_form) ? g_form : nullptr;
    MessageBoxW(owner, Widen(ErrorBoxText(MessageOf(error))).c_str(),
                Win32Kit::ApplicationTitle().c_str(), MB_ICONSTOP | MB_OK);
}

// An address in the code that creates the form, for the start-up box.
__attribute__((noinline)) const void *CallerCodeAddress() { return __builtin_return_address(0); }

// The box for a failure while the form is created, before any window of
// the program shows: modal to the whole task.
void ShowStartupError(const std::exception &error, const std::wstring &fileName,
                      const void *address)
{
    const std::string text =
        StartupErrorText(ClassNameOf(error), Narrow(fileName), address, MessageOf(error));
    MessageBoxW(nullptr, Widen(text).c_str(), L"Application Error",
                MB_ICONSTOP | MB_OK | MB_TASKMODAL);
}

std::unique_ptr<TfrmMain> CreateForm(const std::wstring &fileName)
{
    try {
        // Every text on the wire goes through the code page 936 converter;
        // without it the client would speak the wrong bytes, so say so now.
        EnsureGbkConverter();
        auto form = std::make_unique<TfrmMain>(&ShowException);
        form->FormCreate();
        return form;
    } catch (const std::exception &error) {
        ShowStartupError(error, fileName, CallerCodeAddress());
        return nullptr;
    }
}

// The show request the process was started with: 3 opens the window
// maximized, 7 starts the application minimized to its task-bar entry, any
// other shows it normally.
void ShowApplication(HWND application, HWND form, int showCommand)
{
    ShowWindow(application, SW_SHOWNOACTIVATE);
    if (showCommand == SW_SHOWMINNOACTIVE) {
        // The window is shown, without taking the activation, and goes with
        // its owner into the task bar; restoring the entry brings it back.
        ShowWindow(form, SW_SHOWNOACTIVATE);
        ShowWindow(application, SW_SHOWMINNOACTIVE);
        return;
    }
    ShowWindow(form, showCommand == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

int RunMessageLoop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) Win32Kit::HandleMessage(msg);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand)
{
    const std::wstring path = ModulePath();
    const std::wstring fileName = FileNameOf(path);
    const std::wstring title = ApplicationTitleFromPath(path);
    Win32Kit::SetApplicationTitle(Narrow(title));
    Win32Kit::SetUncaughtErrorHandler(&ShowException);
    const HWND application = CreateApplicationWindow(title);
    Win32Kit::SetApplicationWindow(application);

    std::unique_ptr<TfrmMain> form = CreateForm(fileName);
    if (!form) return 1;
    frmMain = form.get();
    g_form = Win32Kit::FormWindow(*form);

    ShowApplication(application, g_form, showCommand);
    const int exitCode = RunMessageLoop();

    // The window goes first, its controls in reverse creation order and the
    // TCP component last; then the application's window.
    ShowWindow(g_form, SW_HIDE);
    g_form = nullptr;
    frmMain = nullptr;
    form.reset();
    DestroyWindow(application);
    return exitCode;
}
