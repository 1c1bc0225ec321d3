// The form: a top-level window of its own class on the button face, owned
// by the application's window, that routes its buttons' clicks and its
// labels' colours, keeps the focus across activations, orders its controls
// for the dialog manager's Tab, and ends the program when it is closed.

#include <algorithm>

#include "layoutscale.h"
#include "win32kit.h"
#include "win32native.h"
#include "wintext.h"

namespace {

constexpr wchar_t kFormClass[] = L"TForm";

TForm::Native *g_theForm = nullptr;

// A command for the form: a button's click, as the system reports a click of
// the mouse or the space bar, or a command of the dialog manager, which
// comes from no control: Enter (IDOK), which clicks the focused button, the
// only one Enter clicks, and Escape (IDCANCEL), which does nothing.
void OnCommand(TForm::Native &form, WPARAM wParam, HWND from)
{
    if (HIWORD(wParam) != BN_CLICKED) return;
    if (from == nullptr && LOWORD(wParam) == IDOK) from = GetFocus();
    const TControl::Native *control = Win32Kit::ChildControl(form.window, from);
    auto *button = control != nullptr ? dynamic_cast<TButton *>(control->face) : nullptr;
    if (button != nullptr && button->OnClick) Win32Kit::RunEvent(button->OnClick);
}

// Labels in their font's colour on the button face.
LRESULT OnLabelColour(TForm::Native &form, HDC dc, HWND child, bool &handled)
{
    const TControl::Native *control = Win32Kit::ChildControl(form.window, child);
    handled = control != nullptr && dynamic_cast<const TLabel *>(control->face) != nullptr;
    if (!handled) return 0;
    SetTextColor(dc, Win32Kit::ColorOf(control->hasOwnFont ? control->color : form.font.Color));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// The focus goes back to where it was when the window was left; on the
// first activation to the first control in tab order, its text selected.
void OnActivate(TForm::Native &form, bool active)
{
    if (!active) {
        const HWND focus = GetFocus();
        form.lastFocus = focus != nullptr && IsChild(form.window, focus) ? focus : nullptr;
        return;
    }
    if (!form.activatedOnce) {
        form.activatedOnce = true;
        Win32Kit::FocusTabItem(form.window, nullptr, false);
    } else if (form.lastFocus != nullptr && IsWindow(form.lastFocus) &&
               IsWindowEnabled(form.lastFocus)) {
        SetFocus(form.lastFocus);
    } else {
        SetFocus(form.window);
    }
}

// Gives a control's window a tab stop or takes it, where it differs.
void SetTabStop(HWND window, bool tabStop)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR wanted =
        tabStop ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP);
    if (wanted != style) SetWindowLongPtrW(window, GWL_STYLE, wanted);
}

// As the window first shows, before it is visible: each control fits the
// settings the form gave it one by one, in one step, rather than after each
// of them (a step that lays a control and its children out anew can be a
// dozen round trips to the window system).
void FitControls(TForm::Native &form)
{
    form.shownOnce = true;
    for (TControl::Native *control : form.controls) control->FitBeforeShow();
}

// The messages about the window as a whole: its activation, the pointer's
// shape, its first show, minimizing and closing. True when the message was
// handled, with its result.
bool OnWindowMessage(TForm::Native &form, UINT message, WPARAM wParam, LRESULT &result)
{
    result = 0;
    switch (message) {
        case WM_ACTIVATE:
            if (HIWORD(wParam) != 0 && LOWORD(wParam) != WA_INACTIVE) return false;  // minimized
            OnActivate(form, LOWORD(wParam) != WA_INACTIVE);
            return true;
        case WM_SETCURSOR:
            if (!form.wait.state.Waited()) return false;
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            result = TRUE;
            return true;
        case WM_SYSCOMMAND:
            // Minimizing the window minimizes the application to its entry
            // in the task bar; the window goes with its owner.
            if ((wParam & 0xFFF0) != SC_MINIMIZE || Win32Kit::ApplicationWindow() == nullptr)
                return false;
            ShowWindow(Win32Kit::ApplicationWindow(), SW_MINIMIZE);
            return true;
        case WM_CLOSE:
            // The close box, the system menu and Alt+F4 end the program as
            // the exit button does; the shell destroys the window afterwards.
            PostQuitMessage(0);
            return true;
        case WM_SHOWWINDOW:
            if (wParam != FALSE && !form.shownOnce) FitControls(form);
            return false;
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
        OnCommand(face->native(), wParam, reinterpret_cast<HWND>(lParam));
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC) {
        bool handled = false;
        const LRESULT brush = OnLabelColour(face->native(), reinterpret_cast<HDC>(wParam),
                                            reinterpret_cast<HWND>(lParam), handled);
        if (handled) return brush;
    }
    LRESULT result = 0;
    if (OnWindowMessage(face->native(), message, wParam, result)) return result;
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
        // The program's icon, where the program has one. Its small size is
        // the one the system made from the same icon for the application
        // window's class, as each class given none has it scaled anew
        // (without an application window there is none, and the system
        // makes it).
        formClass.hIcon = LoadIconW(instance, L"MAINICON");
        const ULONG_PTR smallIcon = GetClassLongPtrW(Win32Kit::ApplicationWindow(), GCLP_HICONSM);
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        formClass.hIconSm = reinterpret_cast<HICON>(smallIcon);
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

namespace Win32Kit {

TForm::Native *TheForm() { return g_theForm; }

HWND FormWindow(const TForm &form) { return form.native().Window(); }

}  // namespace Win32Kit

HWND TForm::Native::Window()
{
    if (window != nullptr) return window;
    RegisterFormClass();
    // The bounds are left, top, width and height, as CreateWindowExW takes them.
    window =
        CreateWindowExW(0, kFormClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        outerBounds.left, outerBounds.top, outerBounds.right, outerBounds.bottom,
                        Win32Kit::ApplicationWindow(), nullptr, GetModuleHandleW(nullptr), &face);
    return window;
}

TForm::Native::~Native()
{
    if (window != nullptr) DestroyWindow(window);
    if (fontHandle != nullptr) DeleteObject(fontHandle);
}

TForm::TForm() : native_(std::make_unique<Native>(*this))
{
    native_->fontHandle = Win32Kit::NewFont(native_->font);
    const HDC screen = GetDC(nullptr);
    native_->textHeight = LayoutScale::TextHeightAt(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    g_theForm = native_.get();
}

TForm::~TForm()
{
    if (g_theForm == native_.get()) g_theForm = nullptr;
    // What the window hears while it is destroyed goes to the system alone:
    // the form it would tell is being taken down.
    if (native_->window != nullptr) SetWindowLongPtrW(native_->window, GWLP_USERDATA, 0);
}

void TForm::SetCaption(std::string_view caption)
{
    native_->caption = Widen(caption);
    if (native_->window != nullptr) SetWindowTextW(native_->window, native_->caption.c_str());
}

std::string TForm::Caption() const { return Narrow(native_->caption); }

void TForm::SetOuterBounds(const TRect &bounds)
{
    native_->outerBounds = {bounds.Left, bounds.Top, bounds.Width, bounds.Height};
    if (native_->window != nullptr)
        SetWindowPos(native_->window, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetFont(const TFont &font)
{
    const HFONT previous = native_->fontHandle;
    native_->font = font;
    native_->fontHandle = Win32Kit::NewFont(font);
    for (TControl::Native *control : native_->controls) {
        if (!control->hasOwnFont) control->ApplyFont();
    }
    DeleteObject(previous);
}

TFont TForm::Font() const { return native_->font; }

int TForm::TextHeight() const { return native_->textHeight; }

// The dialog manager moves the focus through the controls with a tab stop in
// their window order: the controls of the order keep the one they were made
// with (or take one), those it leaves out lose theirs, and the controls of
// the order follow each other there, each with the label that names it just
// before it. A window already as the order wants it stays as it is: each
// change is a round trip to the window system, and the form's creation
// order already has most of them so.
void TForm::SetTabOrder(const std::vector<TControl *> &order)
{
    for (const TControl::Native *native : native_->controls) {
        const bool inOrder = std::ranges::any_of(
            order, [native](const TControl *control) { return &control->native() == native; });
        SetTabStop(native->window, inOrder);
    }
    HWND previous = nullptr;
    for (TControl *control : order) {
        const TControl::Native &native = control->native();
        for (const HWND window : {native.label, native.window}) {
            if (window == nullptr) continue;
            if (previous != nullptr && GetWindow(window, GW_HWNDPREV) != previous)
                SetWindowPos(window, previous, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            previous = window;
        }
    }
}
