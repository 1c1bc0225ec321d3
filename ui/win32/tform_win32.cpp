// The form: a top-level window of its own class on the button face, owned
// by the application's window, that routes its controls' clicks and
// colours, keeps the focus across activations, and ends the program when
// it is closed.

#include <algorithm>

#include "kitnative.h"
#include "layoutscale.h"
#include "win32kit.h"
#include "wintext.h"

namespace {

constexpr wchar_t kFormClass[] = L"TForm";

TForm::Native *g_form = nullptr;

TControl::Native *ChildControl(HWND form, HWND child)
{
    if (child == nullptr || GetParent(child) != form) return nullptr;
    // The control's window keeps it in its user data, an integer word.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<TControl::Native *>(GetWindowLongPtrW(child, GWLP_USERDATA));
}

bool CanFocus(const TControl &control)
{
    const HWND window = control.native().window;
    return IsWindowEnabled(window) && IsWindowVisible(window);
}

void OnClicked(TForm::Native &form, HWND child)
{
    TControl::Native *control = ChildControl(form.window, child);
    if (control == nullptr || control->kind != TControl::Native::Kind::Button) return;
    auto &button = static_cast<TButton &>(*control->face);
    if (button.OnClick) Kit::RunEvent(button.OnClick);
}

// Labels in their font's colour on the button face.
LRESULT OnLabelColour(TForm::Native &form, HDC dc, HWND child, bool &handled)
{
    const TControl::Native *control = ChildControl(form.window, child);
    handled = control != nullptr && control->kind == TControl::Native::Kind::Label;
    if (!handled) return 0;
    SetTextColor(dc, Kit::ColorOf(control->hasOwnFont ? control->color : form.font.Color));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// The focus goes back to where it was when the window was left; on the
// first activation to the first control in tab order, its text selected.
void OnActivate(TForm &face, TForm::Native &form, bool active)
{
    if (!active) {
        const HWND focus = GetFocus();
        form.lastFocus = focus != nullptr && IsChild(form.window, focus) ? focus : nullptr;
        return;
    }
    if (!form.activatedOnce) {
        form.activatedOnce = true;
        Kit::MoveFocus(face, nullptr, true);
    } else if (form.lastFocus != nullptr && IsWindow(form.lastFocus) &&
               IsWindowEnabled(form.lastFocus)) {
        SetFocus(form.lastFocus);
    } else {
        SetFocus(form.window);
    }
}

// The messages about the window as a whole: its activation, keys to the
// form itself, the pointer's shape, minimizing and closing. True when the
// message was handled, with its result.
bool OnWindowMessage(TForm &face, UINT message, WPARAM wParam, LRESULT &result)
{
    TForm::Native &form = face.native();
    result = 0;
    switch (message) {
        case WM_ACTIVATE:
            if (HIWORD(wParam) != 0 && LOWORD(wParam) != WA_INACTIVE) return false;  // minimized
            OnActivate(face, form, LOWORD(wParam) != WA_INACTIVE);
            return true;
        case WM_KEYDOWN:
            // The form itself has the focus after its control was disabled.
            if (wParam == VK_TAB) Kit::MoveFocus(face, nullptr, GetKeyState(VK_SHIFT) >= 0);
            return true;
        case WM_SETCURSOR:
            if (!form.waited) return false;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            result = TRUE;
            return true;
        case WM_SYSCOMMAND:
            // Minimizing the window minimizes the application to its entry
            // in the task bar; the window goes with its owner.
            if ((wParam & 0xFFF0) != SC_MINIMIZE || Kit::ApplicationWindow() == nullptr)
                return false;
            ShowWindow(Kit::ApplicationWindow(), SW_MINIMIZE);
            return true;
        case WM_CLOSE:
            // The close box, the system menu and Alt+F4 end the program as
            // the exit button does; the shell destroys the window afterwards.
            PostQuitMessage(0);
            return true;
        default:
            return false;
    }
}

// The messages' parameters and the window's user data are integer words that
// hold pointers and handles: the casts back from them are the Windows API's.
// NOLINTBEGIN(performance-no-int-to-ptr)
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *face = reinterpret_cast<TForm *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (face == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_COMMAND) {
        if (HIWORD(wParam) == BN_CLICKED) OnClicked(face->native(), reinterpret_cast<HWND>(lParam));
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC) {
        bool handled = false;
        const LRESULT brush = OnLabelColour(face->native(), reinterpret_cast<HDC>(wParam),
                                            reinterpret_cast<HWND>(lParam), handled);
        if (handled) return brush;
    }
    LRESULT result = 0;
    if (OnWindowMessage(*face, message, wParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}
// NOLINTEND(performance-no-int-to-ptr)

void RegisterFormClass()
{
    static const bool registered = [] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW formClass{};
        formClass.cbSize = sizeof formClass;
        formClass.style = CS_DBLCLKS;
        formClass.lpfnWndProc = FormProc;
        formClass.hInstance = instance;
        // The program's icon, where the program has one.
        formClass.hIcon = LoadIconW(instance, L"MAINICON");
        formClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour's index plus one stands for its brush here.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        formClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        formClass.lpszClassName = kFormClass;
        return RegisterClassExW(&formClass) != 0;
    }();
    (void)registered;
}

}  // namespace

namespace Kit {

TForm::Native *TheForm() { return g_form; }

void MoveFocus(TForm &form, const TControl *from, bool forward)
{
    const std::vector<TControl *> &order = form.native().tabOrder;
    const int count = static_cast<int>(order.size());
    const auto found = std::ranges::find(order, from);
    int position =
        found != order.end() ? static_cast<int>(found - order.begin()) : (forward ? -1 : count);
    for (int step = 0; step < count; ++step) {
        position = ((forward ? position + 1 : position - 1) % count + count) % count;
        if (CanFocus(*order[position])) {
            FocusControl(order[position]->native(), true);
            return;
        }
    }
}

void FocusControl(const TControl::Native &control, bool selectAll)
{
    SetFocus(control.window);
    if (!selectAll) return;
    if (control.kind == TControl::Native::Kind::Edit)
        SendMessageW(control.window, EM_SETSEL, 0, -1);
    else if (control.kind == TControl::Native::Kind::ComboBox)
        SendMessageW(control.window, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

}  // namespace Kit

namespace Win32Kit {

HWND FormWindow(const TForm &form) { return form.native().window; }

}  // namespace Win32Kit

TForm::Native::~Native()
{
    if (window != nullptr) DestroyWindow(window);
    if (fontHandle != nullptr) DeleteObject(fontHandle);
}

TForm::TForm() : native_(std::make_unique<Native>())
{
    RegisterFormClass();
    native_->window =
        CreateWindowExW(0, kFormClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Kit::ApplicationWindow(),
                        nullptr, GetModuleHandleW(nullptr), this);
    native_->fontHandle = Kit::NewFont(native_->font);
    g_form = native_.get();
}

TForm::~TForm()
{
    if (g_form == native_.get()) g_form = nullptr;
    // What the window hears while it is destroyed goes to the system alone:
    // the form it would tell is being taken down.
    SetWindowLongPtrW(native_->window, GWLP_USERDATA, 0);
}

void TForm::SetCaption(std::string_view caption)
{
    SetWindowTextW(native_->window, Widen(caption).c_str());
}

std::string TForm::Caption() const { return Narrow(Kit::WindowText(native_->window)); }

void TForm::SetOuterBounds(const TRect &bounds)
{
    SetWindowPos(native_->window, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetFont(const TFont &font)
{
    const HFONT previous = native_->fontHandle;
    native_->font = font;
    native_->fontHandle = Kit::NewFont(font);
    for (TControl::Native *control : native_->controls) {
        if (!control->hasOwnFont) Kit::ApplyFont(*control);
    }
    DeleteObject(previous);
}

TFont TForm::Font() const { return native_->font; }

int TForm::TextHeight() const
{
    const HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return LayoutScale::TextHeightAt(dotsPerInch);
}

void TForm::SetTabOrder(const std::vector<TControl *> &order) { native_->tabOrder = order; }
