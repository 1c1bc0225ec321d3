// What every control shares: its system window, child of the form, found
// from that window; its font; its place, enabled state and focus.

#include <memory>
#include <string>

#include "win32kit.h"
#include "win32native.h"
#include "wintext.h"

namespace {

// The dialog manager's own commands (IDOK for Enter, IDCANCEL for Escape)
// come with ids from 1 up; the controls' ids start above them, so that no
// such command can be taken for a control's.
constexpr INT_PTR kFirstControlId = 100;

}  // namespace

namespace Win32Kit {

HWND NewControlWindow(TForm &form, const wchar_t *windowClass, DWORD style, DWORD exStyle,
                      std::string_view text, const TRect &bounds, bool enabled)
{
    TForm::Native &owner = form.native();
    // Each control's id follows its place in creation order.
    const auto id = kFirstControlId + static_cast<INT_PTR>(owner.controls.size());
    // A child window's id goes where a top-level window's menu would.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto menu = reinterpret_cast<HMENU>(id);
    if (!enabled) style |= WS_DISABLED;
    return CreateWindowExW(exStyle, windowClass, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                           bounds.Left, bounds.Top, bounds.Width, bounds.Height, owner.Window(),
                           menu, GetModuleHandleW(nullptr), nullptr);
}

void AddControl(TForm &form, TControl::Native &native)
{
    form.native().controls.push_back(&native);
    native.ApplyFont();
}

HWND ControlWindow(const TControl &control) { return control.native().window; }

TControl::Native *ChildControl(HWND form, HWND child)
{
    if (child == nullptr || GetParent(child) != form) return nullptr;
    return &NativeOf(child);
}

// The Windows API hands pointers through integer words (a window's user
// data, its procedure): the casts back from them are its interface.
TControl::Native &NativeOf(HWND window)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return *reinterpret_cast<TControl::Native *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

WNDPROC Subclass(HWND window, WNDPROC procedure)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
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

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace Win32Kit

TControl::Native::Native(TForm &form, HWND window) : form(form), window(window)
{
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TControl::Native::~Native()
{
    if (window != nullptr) DestroyWindow(window);
    if (ownFont != nullptr) DeleteObject(ownFont);
}

void TControl::Native::ApplyFont()
{
    // Redrawn only where it shows: before the form first shows, as every
    // control is made, there is nothing to redraw.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Win32Kit::FontOf(*this)),
                 IsWindowVisible(window));
}

void TControl::Native::Place(const TRect &bounds)
{
    // Repainted only where it shows, as for the font.
    MoveWindow(window, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
               IsWindowVisible(window));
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

void TControl::SetBounds(const TRect &bounds) { native_->Place(bounds); }

bool TControl::Enabled() const { return IsWindowEnabled(native_->window) != FALSE; }

void TControl::SetEnabled(bool enabled)
{
    // A disabled window keeps the focus it had, in a dialog as anywhere; the
    // form takes it instead, so no control shows it until the next Tab or
    // click.
    if (!enabled && Focused()) SetFocus(native_->form.native().window);
    EnableWindow(native_->window, enabled ? TRUE : FALSE);
}

bool TControl::Focused() const
{
    // The combo box's focus is on its edit field, a child of its own.
    const HWND focus = GetFocus();
    return focus != nullptr && (focus == native_->window || IsChild(native_->window, focus));
}

void TControl::SetFont(const TFont &font)
{
    if (native_->ownFont != nullptr) DeleteObject(native_->ownFont);
    native_->ownFont = Win32Kit::NewFont(font);
    native_->color = font.Color;
    native_->hasOwnFont = true;
    native_->ApplyFont();
}

LRESULT SubclassedNative::CallClass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto &native = static_cast<const SubclassedNative &>(Win32Kit::NativeOf(window));
    return CallWindowProcW(native.classProc, window, message, wParam, lParam);
}
