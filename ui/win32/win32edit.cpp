// The edit field: the system's single-line EDIT, scrolling sideways as the
// text grows.

#include <string>

#include "win32native.h"
#include "wintext.h"

TEdit::TEdit(TForm &owner, std::string_view text, const TRect &bounds, bool enabled)
    : TControl(Win32Kit::NewControl(owner, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                                    text, bounds, enabled))
{
    // Any text: without this the field stops at 30,000 characters.
    SendMessageW(native().window, EM_SETLIMITTEXT, 0, 0);
}

std::string TEdit::Text() const { return Narrow(Win32Kit::WindowText(native().window)); }

void TEdit::SetText(std::string_view text) { SetWindowTextW(native().window, Widen(text).c_str()); }
