#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "controls.h"
#include "eventdispatch.h"

// What the Windows shell tells the kit, and asks of it, beyond the faces.
namespace Win32Kit {

// The hidden application window, which owns the form (so the task bar shows
// the application's entry, not the form's) and is minimized in its place.
// Set before the form is created.
void SetApplicationWindow(HWND window);
// The caption of every message box.
void SetApplicationTitle(std::string_view title);
const std::wstring &ApplicationTitle();
// Receives an error that escapes a control's event, where the window's own
// dispatch did not catch it; it must not unwind through the system.
void SetUncaughtErrorHandler(ErrorHandler handler);

// The form's window, to show it and to own the application's boxes; a
// control's window, for tests that drive the real windows.
HWND FormWindow(const TForm &form);
HWND ControlWindow(const TControl &control);

// Hands on a message the event loop took from the queue, in place of
// TranslateMessage and DispatchMessage: the form's keys go to the dialog
// manager first, which moves the focus and clicks as the window needs.
void HandleMessage(MSG &msg);

}  // namespace Win32Kit
