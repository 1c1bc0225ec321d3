// The push button: the system's BUTTON, never a default one. Its clicks
// reach the form as the system reports them (see win32form.cpp); the keys
// that click it or move the focus from it are the dialog manager's (see
// win32dialogkeys.cpp).

#include <string>

#include "win32native.h"
#include "wintext.h"

namespace {

// The button's window, its answer to the dialog manager the kit's own. The
// system's button calls itself a push button that is not the default one,
// and the dialog manager then makes it the default one, drawn so, while it
// has the focus; no button of the window is a default one, so it answers as
// a plain button. Enter on it then comes to the form as IDOK.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE) return DLGC_BUTTON;
    return SubclassedNative::CallClass(window, message, wParam, lParam);
}

struct ButtonNative final : SubclassedNative {
    ButtonNative(TForm &form, HWND window) : SubclassedNative(form, window, &ButtonProc) {}
};

}  // namespace

TButton::TButton(TForm &owner, std::string_view caption, const TRect &bounds, bool enabled)
    : TControl(Win32Kit::NewControl<ButtonNative>(owner, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0,
                                                  caption, bounds, enabled))
{
}

std::string TButton::Caption() const { return Narrow(Win32Kit::WindowText(native().window)); }
