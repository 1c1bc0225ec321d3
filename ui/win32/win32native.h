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

struct TControl::Native {
    enum class Kind { Label, Bevel, Edit, Button, ComboBox, ListBox };

    Native(Kind kind, TForm &form) : kind(kind), form(form) {}
    Native(const Native &) = delete;
    Native &operator=(const Native &) = delete;
    ~Native();

    const Kind kind;
    TForm &form;
    TControl *face = nullptr;  // set once the face is built
    HWND window = nullptr;
    HWND edit = nullptr;  // the combo box's edit field
    // The system class's window procedures, which the kit's own hand on to.
    WNDPROC classProc = nullptr;
    WNDPROC editProc = nullptr;
    HFONT ownFont = nullptr;  // null: the form's font
    TColor color = TColor::WindowText;
    bool hasOwnFont = false;
    int itemHeight = 0;   // rows of the list, 0: the font's
    int fieldHeight = 0;  // the combo box's closed height, 0: the font's
};

struct TForm::Native {
    ~Native();

    HWND window = nullptr;
    TFont font;
    HFONT fontHandle = nullptr;
    std::vector<TControl::Native *> controls;  // in creation order
    std::vector<TControl *> tabOrder;
    HWND lastFocus = nullptr;  // the control to give the focus back to
    bool activatedOnce = false;
    // The network wait.
    TButton *exitButton = nullptr;
    bool waited = false;  // a wait ran in the current handler
    bool endRequested = false;
};

namespace Kit {

// Creates the system window of a control, child of the form, in the form's
// font, its input passing through the kit's key handling.
std::unique_ptr<TControl::Native> NewControl(TForm &form, TControl::Native::Kind kind,
                                             const wchar_t *windowClass, DWORD style, DWORD exStyle,
                                             std::string_view text);
// A font of the design at a pixel height, made by the system.
HFONT NewFont(const TFont &font);
HFONT FontOf(const TControl::Native &control);
COLORREF ColorOf(TColor color);
// Puts a control's font, and the heights that the font would reset, on it.
void ApplyFont(TControl::Native &control);
// The combo box's field and row heights, after its font or place changed.
void ApplyComboHeights(TControl::Native &combo);

std::wstring WindowText(HWND window);

// Focus: the next or previous enabled control in tab order after from (the
// form itself when from is null), wrapping around.
void MoveFocus(TForm &form, const TControl *from, bool forward);
// The focus to control; its text selected when asked, as a Tab does.
void FocusControl(const TControl::Native &control, bool selectAll);

// The combo box's edit field took a character: completes from the items.
// True when the character was used up.
bool ComboEditChar(TControl::Native &combo, wchar_t typed);

// Runs an event of a control so that no error unwinds through the system.
void RunEvent(const std::function<void()> &event);

// The one form, while it exists.
TForm::Native *TheForm();
HWND ApplicationWindow();

}  // namespace Kit
