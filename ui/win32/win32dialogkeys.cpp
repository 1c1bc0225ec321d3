// The keys that move the focus and click: the system's dialog manager
// (IsDialogMessage) serves them for the form, although the form is a window
// of its own class rather than a dialog box:
// - Tab and Shift+Tab move through the controls with a tab stop in window
//   order (the form's tab order, see TForm::SetTabOrder), skipping disabled
//   ones and wrapping; an edit field takes its text selected. From the form
//   itself, which has the focus after its focused control was disabled, Tab
//   goes to the first control; Shift+Tab the dialog manager ignores there,
//   so the kit moves it to the last. Tab with Ctrl moves nothing.
// - Enter comes to the form as the command IDOK, Escape as IDCANCEL, since
//   no button is a default one (the buttons answer WM_GETDLGCODE as plain
//   buttons, see win32button.cpp); the form clicks the focused button on
//   IDOK and does nothing else (see win32form.cpp). Their characters never
//   reach the fields, so no field beeps.
// - The arrow keys on a focused button are the kit's own: the dialog manager
//   moves them within a group in window order, labels included, and the
//   labels sit just before the controls they name, where screen readers look
//   for them. The kit moves the focus as Tab does instead.

#include "win32kit.h"
#include "win32native.h"

namespace {

bool IsArrowKey(WPARAM key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

bool IsButton(HWND form, HWND window)
{
    const TControl::Native *control = Win32Kit::ChildControl(form, window);
    return control != nullptr && dynamic_cast<const TButton *>(control->face) != nullptr;
}

// The keys of the form that the dialog manager does not serve as the window
// needs: an arrow key on a button, to the next (right, down) or previous
// (left, up) control in tab order; Shift+Tab on the form itself, to the
// last; and Tab with Ctrl, which is not the window's Tab (nor is it in the
// Qt kit) but which the dialog manager would take as one, dropped. True
// when the message was one of them.
bool HandleKitKey(HWND form, const MSG &msg)
{
    if (msg.message != WM_KEYDOWN || (msg.hwnd != form && !IsChild(form, msg.hwnd))) return false;
    if (msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) return true;
    if (msg.hwnd == form && msg.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0) {
        const HWND first = GetNextDlgTabItem(form, nullptr, FALSE);
        if (first != nullptr) Win32Kit::FocusTabItem(form, first, true);
        return true;
    }
    if (!IsArrowKey(msg.wParam) || !IsButton(form, msg.hwnd)) return false;
    Win32Kit::FocusTabItem(form, msg.hwnd, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
    return true;
}

}  // namespace

namespace Win32Kit {

void FocusTabItem(HWND form, HWND from, bool previous)
{
    const HWND next = GetNextDlgTabItem(form, from, previous ? TRUE : FALSE);
    if (next == nullptr) return;
    if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
        SendMessageW(next, EM_SETSEL, 0, -1);
    SetFocus(next);
}

void HandleMessage(MSG &msg)
{
    const TForm::Native *form = TheForm();
    if (form != nullptr &&
        (HandleKitKey(form->window, msg) || IsDialogMessageW(form->window, &msg)))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

}  // namespace Win32Kit
