#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

// Reading and working another process's windows as a user's tools do:
// through window messages. Each message that waits for an answer is sent
// with a time limit, so a program that stopped answering fails the check
// instead of hanging the driver; clicks are posted, so that a handler that
// waits on the network or shows a modal box never holds the driver up.

// Left, top, width and height, in pixels.
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Place &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Place &place);

// The window's class name, as registered ("Button", "#32770", ...).
std::wstring ClassOf(HWND window);
// True when the class names match, ignoring letter case as the system does.
bool IsClass(HWND window, const wchar_t *className);
// The window's text (WM_GETTEXT); "<no answer>" when it did not answer.
std::wstring TextOf(HWND window);
// Where the window is on the screen, frame included.
Place ScreenPlace(HWND window);
// Where the child is in its parent's client area.
Place PlaceInParent(HWND child);

// The window's direct children, in their Z order.
std::vector<HWND> ChildrenOf(HWND parent);
// The first direct child of this class with this text (any text when
// null); null when there is none.
HWND ChildWith(HWND parent, const wchar_t *className, const wchar_t *text = nullptr);

// True when one of the window's icon controls shows an icon.
bool ShowsIcon(HWND window);

// The combo box's items (CB_GETLBTEXT) and the list box's lines
// (LB_GETTEXT), in their order.
std::vector<std::wstring> ComboItems(HWND combo);
std::vector<std::wstring> ListLines(HWND list);
// How many lines the list box holds; -1 when it did not answer.
int ListCount(HWND list);

// Sets an edit field's text (WM_SETTEXT).
void SetText(HWND edit, const std::wstring &text);
// Selects the combo box's item at this position (CB_SETCURSEL), which also
// puts the item's text into its edit field.
void SelectItem(HWND combo, int position);
// Opens or closes the combo box's list (CB_SHOWDROPDOWN).
void ShowDropDown(HWND combo, bool show);
// The height of the combo box's list rows (CB_GETITEMHEIGHT); -1 when it did
// not answer.
int ComboRowHeight(HWND combo);
// Clicks the button as the system does for a user's click (BM_CLICK).
void Click(HWND button);
