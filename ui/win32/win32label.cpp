// The label: the system's STATIC text, one line, no prefix character. The
// form colours its text (see win32form.cpp); while disabled the label draws
// it engraved (see win32engravedtext.cpp).

#include <string>

#include "layoutscale.h"
#include "win32engravedtext.h"
#include "win32native.h"
#include "wintext.h"

namespace {

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Win32Kit::PaintDisabledLabel(window, message, wParam)) return 0;
    return SubclassedNative::CallClass(window, message, wParam, lParam);
}

struct LabelNative final : SubclassedNative {
    LabelNative(TForm &form, HWND window) : SubclassedNative(form, window, &LabelProc) {}
};

}  // namespace

TLabel::TLabel(TForm &owner, std::string_view caption, const TRect &bounds, bool enabled)
    : TControl(Win32Kit::NewControl<LabelNative>(owner, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                                                 0, caption, bounds, enabled))
{
}

std::string TLabel::Caption() const { return Narrow(Win32Kit::WindowText(native().window)); }

// The label one text height tall and as wide as the layout's rule for a
// label's text makes it, with an ASCII character as wide as the form's face
// draws it. The text is measured in a memory device context of the
// screen's, which measures as the label's own would without asking the
// window system for the label's drawing area.
void TLabel::AutoSize()
{
    const HWND window = native().window;
    const int textHeight = native().form.TextHeight();
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, Win32Kit::FontOf(native()));
    const int width = LayoutScale::TextWidth(Caption(), textHeight, [dc](char c) {
        const auto unit = static_cast<wchar_t>(c);
        SIZE extent{};
        return GetTextExtentPoint32W(dc, &unit, 1, &extent) ? static_cast<int>(extent.cx) : 0;
    });
    SelectObject(dc, previous);
    DeleteDC(dc);
    // A label made at its text's size already is left as it is: resizing a
    // window is a round trip to the window system.
    RECT r{};
    GetWindowRect(window, &r);
    if (r.right - r.left == width && r.bottom - r.top == textHeight) return;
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
