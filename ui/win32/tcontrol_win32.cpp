// The controls over the system's window classes, and the keys every one of
// them shares: Tab and Shift+Tab through the tab order, Enter and the arrow
// keys on buttons.

#include <memory>
#include <string>

#include "kitnative.h"
#include "layoutscale.h"
#include "win32engravedtext.h"
#include "win32kit.h"
#include "wintext.h"

namespace {

using Kind = TControl::Native::Kind;

// The Windows API hands pointers and handles through integer words (a
// window's user data, a message's parameters, a child window's id): the
// casts back from them below are its interface, each marked for clang-tidy.
TControl::Native &NativeOf(HWND window)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return *reinterpret_cast<TControl::Native *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// A button's click, as its mouse click reports it, to the form.
void Click(const TControl::Native &button)
{
    SendMessageW(GetParent(button.window), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(button.window), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button.window));
}

bool IsTextField(const TControl::Native &control, HWND window)
{
    return control.kind == Kind::Edit || window == control.edit;
}

// The keys the kit handles itself; true when the key was used up. No
// control has a dialog manager behind it, so nothing else moves the focus
// or clicks a button from the keyboard.
bool HandleKey(TControl::Native &control, HWND window, UINT message, WPARAM key)
{
    if (message == WM_KEYDOWN) {
        if (key == VK_TAB && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
            Kit::MoveFocus(control.form, control.face, !KeyDown(VK_SHIFT));
            return true;
        }
        if (control.kind != Kind::Button) return false;
        switch (key) {
            case VK_RETURN:
                Click(control);
                return true;
            case VK_RIGHT:
            case VK_DOWN:
                Kit::MoveFocus(control.form, control.face, true);
                return true;
            case VK_LEFT:
            case VK_UP:
                Kit::MoveFocus(control.form, control.face, false);
                return true;
            default:
                return false;
        }
    }
    if (message == WM_CHAR) {
        // The characters of the keys above, and Enter and Escape in a text
        // field, which would only beep: no button is a default or cancel one.
        if (key == L'\t') return true;
        if (IsTextField(control, window) && (key == L'\r' || key == 0x1B)) return true;
        if (window == control.edit) return Kit::ComboEditChar(control, static_cast<wchar_t>(key));
    }
    return false;
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TControl::Native &control = NativeOf(window);
    const WNDPROC next = window == control.edit ? control.editProc : control.classProc;
    if (HandleKey(control, window, message, wParam)) return 0;
    if (control.kind == Kind::Label && Win32Kit::PaintDisabledLabel(window, message, wParam))
        return 0;
    return CallWindowProcW(next, window, message, wParam, lParam);
}

WNDPROC Subclass(HWND window, TControl::Native &control)
{
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc)));
}

}  // namespace

namespace Kit {

std::unique_ptr<TControl::Native> NewControl(TForm &form, Kind kind, const wchar_t *windowClass,
                                             DWORD style, DWORD exStyle, std::string_view text)
{
    auto control = std::make_unique<TControl::Native>(kind, form);
    TForm::Native &owner = form.native();
    // Each control's id is its place in creation order, from 1.
    const auto id = static_cast<INT_PTR>(owner.controls.size() + 1);
    control->window = CreateWindowExW(
        exStyle, windowClass, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
        // A child window's id goes where a top-level window's menu would.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        owner.window, reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    control->classProc = Subclass(control->window, *control);
    if (kind == Kind::ComboBox) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(control->window, &info);
        control->edit = info.hwndItem;
        control->editProc = Subclass(control->edit, *control);
    }
    owner.controls.push_back(control.get());
    ApplyFont(*control);
    return control;
}

HFONT NewFont(const TFont &font)
{
    LOGFONTW design{};
    // A negative height is the character height without the leading, as
    // the design gives it.
    design.lfHeight = -font.Height;
    design.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    design.lfCharSet = DEFAULT_CHARSET;
    // The texts are Chinese: a face that has their characters on every
    // Chinese-capable system (Latin letters included).
    lstrcpynW(design.lfFaceName, L"SimSun", LF_FACESIZE);
    return CreateFontIndirectW(&design);
}

HFONT FontOf(const TControl::Native &control)
{
    return control.ownFont != nullptr ? control.ownFont : control.form.native().fontHandle;
}

COLORREF ColorOf(TColor color)
{
    return color == TColor::Maroon ? RGB(0x80, 0x00, 0x00) : GetSysColor(COLOR_WINDOWTEXT);
}

void ApplyFont(TControl::Native &control)
{
    SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control)), TRUE);
    // A new font resets the rows' height to its own.
    if (control.kind == Kind::ComboBox) ApplyComboHeights(control);
    if (control.kind == Kind::ListBox && control.itemHeight > 0)
        SendMessageW(control.window, LB_SETITEMHEIGHT, 0, control.itemHeight);
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace Kit

TControl::Native::~Native()
{
    if (window != nullptr) DestroyWindow(window);
    if (ownFont != nullptr) DeleteObject(ownFont);
}

TControl::TControl(std::unique_ptr<Native> native) : native_(std::move(native))
{
    native_->face = this;
}

TControl::~TControl()
{
    auto &controls = native_->form.native().controls;
    std::erase(controls, native_.get());
}

TRect TControl::Bounds() const
{
    RECT r{};
    GetWindowRect(native_->window, &r);
    MapWindowPoints(nullptr, GetParent(native_->window), reinterpret_cast<POINT *>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TControl::SetBounds(const TRect &bounds)
{
    MoveWindow(native_->window, bounds.Left, bounds.Top, bounds.Width, bounds.Height, TRUE);
    if (native_->kind == Native::Kind::ComboBox) {
        // The combo box's window height also holds its open list; the field
        // keeps the given height.
        native_->fieldHeight = bounds.Height;
        Kit::ApplyComboHeights(*native_);
    }
}

bool TControl::Enabled() const { return IsWindowEnabled(native_->window) != FALSE; }

void TControl::SetEnabled(bool enabled)
{
    // A disabled window keeps the focus it had; the form takes it instead,
    // so no control shows it until the next Tab or click.
    if (!enabled && Focused()) SetFocus(native_->form.native().window);
    EnableWindow(native_->window, enabled ? TRUE : FALSE);
}

bool TControl::Focused() const
{
    const HWND focus = GetFocus();
    return focus != nullptr && (focus == native_->window || focus == native_->edit);
}

void TControl::SetFont(const TFont &font)
{
    if (native_->ownFont != nullptr) DeleteObject(native_->ownFont);
    native_->ownFont = Kit::NewFont(font);
    native_->color = font.Color;
    native_->hasOwnFont = true;
    Kit::ApplyFont(*native_);
}

TLabel::TLabel(TForm &owner, std::string_view caption)
    : TControl(Kit::NewControl(owner, Native::Kind::Label, L"STATIC",
                               SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, caption))
{
}

std::string TLabel::Caption() const { return Narrow(Kit::WindowText(native().window)); }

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
    const HGDIOBJ previous = SelectObject(dc, Kit::FontOf(native()));
    int width = 0;
    for (const wchar_t c : Kit::WindowText(window)) {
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
// siblings, so the label moves there in the window order. Nothing overlaps
// either of them, so the drawing stays the same.
void TLabel::SetFocusControl(TControl &control)
{
    const HWND before = GetWindow(control.native().window, GW_HWNDPREV);
    if (before == native().window) return;
    SetWindowPos(native().window, before != nullptr ? before : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A half-sunken edge: the shadow's colour along the top and left, the
// highlight's along the bottom and right. It lies under every other control
// and draws around them, never over them.
TBevel::TBevel(TForm &owner)
    : TControl(Kit::NewControl(owner, Native::Kind::Bevel, L"STATIC", SS_SUNKEN | WS_CLIPSIBLINGS,
                               0, {}))
{
    SetWindowPos(native().window, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TEdit::TEdit(TForm &owner, std::string_view text)
    : TControl(Kit::NewControl(owner, Native::Kind::Edit, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP,
                               WS_EX_CLIENTEDGE, text))
{
    // Any text: without this the field stops at 30,000 characters.
    SendMessageW(native().window, EM_SETLIMITTEXT, 0, 0);
}

std::string TEdit::Text() const { return Narrow(Kit::WindowText(native().window)); }

void TEdit::SetText(std::string_view text) { SetWindowTextW(native().window, Widen(text).c_str()); }

TButton::TButton(TForm &owner, std::string_view caption)
    : TControl(Kit::NewControl(owner, Native::Kind::Button, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP,
                               0, caption))
{
}

std::string TButton::Caption() const { return Narrow(Kit::WindowText(native().window)); }
