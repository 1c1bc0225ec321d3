// The label: the system's STATIC text, one line, no prefix character. The
// form colours its text (see win32form.cpp).

#include <string>

#include "layoutscale.h"
#include "win32native.h"
#include "wintext.h"

TLabel::TLabel(TForm &owner, std::string_view caption)
    : TControl(Win32Kit::NewControl(owner, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, caption))
{
}

std::string TLabel::Caption() const { return Narrow(Win32Kit::WindowText(native().window)); }

// The size of the label's text in the design's font: one text height tall;
// each character outside ASCII (a double-byte character in code page 936)
// takes the design font's wide cell, as the stand-in faces draw Chinese at
// other widths; an ASCII character takes what the face draws.
void TLabel::AutoSize()
{
    const HWND window = native().window;
    const int textHeight = native().form.TextHeight();
    const int wideWidth = LayoutScale::Scaled(LayoutScale::kDesignWideCellWidth, textHeight);
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, Win32Kit::FontOf(native()));
    int width = 0;
    for (const wchar_t c : Win32Kit::WindowText(window)) {
        if (c >= 0xDC00 && c <= 0xDFFF) continue;  // counted with its high half
        SIZE extent{};
        if (c < 0x80 && GetTextExtentPoint32W(dc, &c, 1, &extent)) width += extent.cx;
        if (c >= 0x80) width += wideWidth;
    }
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    SetWindowPos(window, nullptr, 0, 0, width, textHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Screen readers name a control by the label just before it among its
// siblings, so the label moves there in the window order, and stays there
// when the tab order moves the control. Nothing overlaps either of them, so
// the drawing stays the same.
void TLabel::SetFocusControl(TControl &control)
{
    control.native().label = native().window;
    const HWND before = GetWindow(control.native().window, GW_HWNDPREV);
    if (before == native().window) return;
    SetWindowPos(native().window, before != nullptr ? before : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
