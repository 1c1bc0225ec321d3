#pragma once

// The kit's side of the faces: the system window behind each control and
// the form, and what the kit's files share about them.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls.h"
#include "waitstate.h"

struct TControl::Native {
    // The native is found from its window (GWLP_USERDATA).
    Native(TForm &form, HWND window);
    Native(const Native &) = delete;
    Native &operator=(const Native &) = delete;
    virtual ~Native();

    // Puts the control's font on its window. A face whose rows have heights
    // of their own puts them back, since a new font resets them.
    virtual void ApplyFont();
    // Moves the control to bounds within the form.
    virtual void Place(const TRect &bounds);
    // Fits what depends on several of the control's settings together, once
    // they are all made: as the form first shows, and on each change after.
    virtual void FitBeforeShow() {}

    TForm &form;
    TControl *face = nullptr;  // set once the face is built
    const HWND window;
    // The label that names the control, kept just before it in the window
    // order; null when none does.
    HWND label = nullptr;
    HFONT ownFont = nullptr;  // null: the form's font
    TColor color = TColor::WindowText;
    bool hasOwnFont = false;
};

// The network wait's steps over the system's message queue (see
// win32networkwait.cpp); its state is the shared rule's.
class Win32Wait final : private WaitState::Toolkit {
public:
    explicit Win32Wait(const TForm::Native &form) : form_(form) {}

    WaitState state{*this};
    TButton *exitButton = nullptr;  // its input still arrives

private:
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    void HandleEventsDroppingInput() override;
    void QuitEventLoop() override;
    bool IsDroppedInput(const MSG &msg) const;

    const TForm::Native &form_;
    bool quitPosted_ = false;
};

struct TForm::Native {
    explicit Native(TForm &face) : face(face) {}
    Native(const Native &) = delete;
    Native &operator=(const Native &) = delete;
    ~Native();

    // The form's window, made at its first need (its first control, or the
    // shell asking for it to show it): by then the form has set its caption
    // and its place, and the window is created with them rather than
    // created and then moved and named anew.
    HWND Window();

    TForm &face;
    HWND window = nullptr;  // null until Window() made it
    std::wstring caption;   // until the window is made
    RECT outerBounds{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};  // likewise
    // The screen's text height, read once: the program is aware of the
    // system's resolution (its manifest), which stays the same for the
    // process's life, and the layout scales by it many times at start-up.
    int textHeight = 0;
    TFont font;
    HFONT fontHandle = nullptr;
    std::vector<TControl::Native *> controls;  // in creation order
    HWND lastFocus = nullptr;                  // the control to give the focus back to
    bool activatedOnce = false;
    // Set as the window first shows (WM_SHOWWINDOW, before it is visible):
    // from then on the controls fit their settings as they change.
    bool shownOnce = false;
    Win32Wait wait{*this};
};

namespace Win32Kit {

// Creates the system window of a control, child of the form. A control that
// takes the focus is made with its tab stop (WS_TABSTOP in style), which the
// form's tab order takes away if it leaves the control out.
// The window is made at its bounds within the form, and disabled unless
// enabled: placing or disabling it afterwards would be more round trips to
// the window system.
HWND NewControlWindow(TForm &form, const wchar_t *windowClass, DWORD style, DWORD exStyle,
                      std::string_view text, const TRect &bounds, bool enabled);
// Makes native one of the form's controls, in the form's font.
void AddControl(TForm &form, TControl::Native &native);
// A control's system window and its native of type N (TControl::Native or
// one derived from it), at its bounds, enabled or not, in the form's font.
template <typename N = TControl::Native>
std::unique_ptr<N> NewControl(TForm &form, const wchar_t *windowClass, DWORD style, DWORD exStyle,
                              std::string_view text, const TRect &bounds, bool enabled)
{
    auto native = std::make_unique<N>(
        form, NewControlWindow(form, windowClass, style, exStyle, text, bounds, enabled));
    AddControl(form, *native);
    return native;
}

// The control a child window of the form belongs to; null for any other.
TControl::Native *ChildControl(HWND form, HWND child);
// The native a control's window (or the combo box's edit field) keeps in its
// user data.
TControl::Native &NativeOf(HWND window);
// Puts procedure before the window's own, which it returns for procedure to
// hand the window's other messages on to.
WNDPROC Subclass(HWND window, WNDPROC procedure);

// A font of the design at a pixel height, made by the system.
HFONT NewFont(const TFont &font);
HFONT FontOf(const TControl::Native &control);
COLORREF ColorOf(TColor color);

std::wstring WindowText(HWND window);

// The focus to the next or previous control in tab order after from,
// wrapping, as Tab moves it (from null: to the first, going forward); an
// edit field takes its text selected.
void FocusTabItem(HWND form, HWND from, bool previous);

// Runs an event of a control so that no error unwinds through the system.
void RunEvent(const std::function<void()> &event);

// The one form, while it exists.
TForm::Native *TheForm();
HWND ApplicationWindow();

}  // namespace Win32Kit

// A control whose window runs a procedure of the kit's before the system's
// own, which it keeps to hand the window's other messages on to.
struct SubclassedNative : TControl::Native {
    SubclassedNative(TForm &form, HWND window, WNDPROC procedure)
        : Native(form, window), classProc(Win32Kit::Subclass(window, procedure))
    {
    }
    // Hands a message of a subclassed control's window on to the system.
    static LRESULT CallClass(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const WNDPROC classProc;
};
