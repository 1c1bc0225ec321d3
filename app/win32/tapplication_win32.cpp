#include "tapplication_win32.h"

#include <string>

#include "apptitle.h"
#include "errortext.h"
#include "fMain.h"
#include "formstart.h"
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

// The box for a failure while the form is created, before any window of
// the program shows: modal to the whole task.
void ShowStartupError(const std::string &text)
{
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(kStartupErrorCaption).c_str(),
                MB_ICONSTOP | MB_OK | MB_TASKMODAL);
}

HWND CreateApplicationWindow(const std::wstring &title, WNDPROC windowProc, void *application)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW applicationClass{};
    applicationClass.cbSize = sizeof applicationClass;
    applicationClass.lpfnWndProc = windowProc;
    applicationClass.hInstance = instance;
    applicationClass.hIcon = LoadIconW(instance, L"MAINICON");
    applicationClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    applicationClass.lpszClassName = kApplicationClass;
    RegisterClassExW(&applicationClass);
    const int left = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int top = GetSystemMetrics(SM_CYSCREEN) / 2;
    return CreateWindowExW(0, kApplicationClass, title.c_str(),
                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                           left, top, 0, 0, nullptr, nullptr, instance, application);
}

int RunMessageLoop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) Win32Kit::HandleMessage(msg);
    return 0;
}

}  // namespace

TApplication::TApplication()
{
    const std::string title = ApplicationTitleFromPath(Narrow(ModulePath()));
    Win32Kit::SetApplicationTitle(title);
    Win32Kit::SetUncaughtErrorHandler(
        [this](const std::exception &error) { ShowException(error); });
    window_ = CreateApplicationWindow(Widen(title), &TApplication::WindowProc, this);
    Win32Kit::SetApplicationWindow(window_);
}

TApplication::~TApplication()
{
    DestroyForm();
    Win32Kit::SetApplicationWindow(nullptr);
    DestroyWindow(window_);
}

bool TApplication::CreateForm()
{
    form_ = CreateMainForm([this](const std::exception &error) { ShowException(error); },
                           FileNameOf(Narrow(ModulePath())), &ShowStartupError);
    if (form_) formWindow_ = Win32Kit::FormWindow(*form_);
    return form_ != nullptr;
}

int TApplication::Run(int showCommand)
{
    Show(showCommand);
    const int exitCode = RunMessageLoop();
    DestroyForm();
    return exitCode;
}

void TApplication::Show(int showCommand)
{
    if (showCommand == SW_SHOWMINNOACTIVE) {
        // The form is shown, without taking the activation, and goes with
        // its owner into the task bar; restoring the entry brings it back.
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        ShowWindow(formWindow_, SW_SHOWNOACTIVATE);
        ShowWindow(window_, SW_SHOWMINNOACTIVE);
        return;
    }
    ShowWindow(formWindow_, showCommand == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // The application's window, with the task-bar entry, right after the
    // form: showing it takes a few milliseconds the form need not wait for.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
}

void TApplication::DestroyForm()
{
    if (!form_) return;
    // The form goes first, its controls in reverse creation order and the
    // TCP component last; the application's window after it.
    ShowWindow(formWindow_, SW_HIDE);
    formWindow_ = nullptr;
    DestroyMainForm(form_);
}

// The creation message's parameter and the window's user data are integer
// words that hold pointers: the casts back from them are the Windows API's.
// NOLINTBEGIN(performance-no-int-to-ptr)
LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The window is known from its first message on, before
        // CreateWindowExW returns it.
        auto *creating = static_cast<TApplication *>(
            reinterpret_cast<const CREATESTRUCTW *>(lParam)->lpCreateParams);
        creating->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    auto *application = reinterpret_cast<TApplication *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (application == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return application->OnMessage(message, wParam, lParam);
}
// NOLINTEND(performance-no-int-to-ptr)

LRESULT TApplication::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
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
            // the form's close box does.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

// The application's error box for an error that escaped a handler, owned by
// the application's window. A box disables only its owner, and the form is a
// window of its own beside the box: the form is disabled while the box is
// up, so it takes no input then, and gets the activation back afterwards,
// which the system hands to the box's owner.
void TApplication::ShowException(const std::exception &error) const
{
    const bool formTakesInput =
        formWindow_ != nullptr && IsWindowVisible(formWindow_) && IsWindowEnabled(formWindow_);
    if (formTakesInput) EnableWindow(formWindow_, FALSE);
    MessageBoxW(window_, Widen(ErrorBoxText(error)).c_str(), Win32Kit::ApplicationTitle().c_str(),
                MB_ICONSTOP | MB_OK);
    if (!formTakesInput) return;
    EnableWindow(formWindow_, TRUE);
    ActivateForm();
}

// Gives the activation to the form whenever the application's window would
// take it (its task-bar entry clicked, Alt+Tab), unless a box is up.
void TApplication::ActivateForm() const
{
    if (formWindow_ != nullptr && IsWindowVisible(formWindow_) && IsWindowEnabled(formWindow_))
        SetActiveWindow(formWindow_);
}

// The form goes into the task bar with the application and comes back with
// it. The system does so only for owned pop-up windows, and the form is an
// overlapped one.
void TApplication::FollowApplication(WPARAM sizeType)
{
    if (formWindow_ == nullptr) return;
    if (sizeType == SIZE_MINIMIZED && IsWindowVisible(formWindow_)) {
        formHiddenWithApplication_ = true;
        ShowWindow(formWindow_, SW_HIDE);
    } else if (sizeType == SIZE_RESTORED && formHiddenWithApplication_) {
        formHiddenWithApplication_ = false;
        ShowWindow(formWindow_, SW_SHOW);
        ActivateForm();
    }
}
