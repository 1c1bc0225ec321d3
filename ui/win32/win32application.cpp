// What the kit shares with the application: its window and title, the
// message box, the end of the program, and the last stop for an error that
// escapes a control's event.

#include "win32kit.h"
#include "win32messagebox.h"
#include "win32native.h"
#include "wintext.h"

namespace {

HWND g_applicationWindow = nullptr;
std::wstring g_title;
ErrorHandler g_onUncaughtError;

// A box is modal to the window while it is shown, else to the application.
HWND BoxOwner()
{
    const TForm::Native *form = Win32Kit::TheForm();
    if (form != nullptr && IsWindowVisible(form->window)) return form->window;
    return g_applicationWindow;
}

}  // namespace

namespace Win32Kit {

void SetApplicationWindow(HWND window) { g_applicationWindow = window; }

void SetApplicationTitle(std::string_view title) { g_title = Widen(title); }

const std::wstring &ApplicationTitle() { return g_title; }

void SetUncaughtErrorHandler(ErrorHandler handler) { g_onUncaughtError = std::move(handler); }

HWND ApplicationWindow() { return g_applicationWindow; }

void RunEvent(const std::function<void()> &event) { DispatchEvent(event, g_onUncaughtError); }

}  // namespace Win32Kit

void ShowMessage(std::string_view text)
{
    Win32Kit::ShowQuietBox(BoxOwner(), Widen(text), g_title);
}

void TerminateApplication() { PostQuitMessage(0); }
