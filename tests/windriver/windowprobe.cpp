/*
 * Reads and drives the windows of a program in another process. Questions and settings go through
 * Ask, whose time limit keeps a program that stops answering from blocking the caller for good.
 * Readers turn a missing answer into a marker text, an empty list, -1 or false, while the setters
 * ignore it.
 */
#include "windowprobe.h"

#include <cwchar>
#include <optional>

namespace {

// How long one message may take to be answered.
constexpr UINT kAnswerMillis = 5000;

// The outcome and the answer are kept apart, so a window that answers 0 is not mistaken for one
// that gave no answer. SMTO_ABORTIFHUNG gives up early on a window the system already counts as
// hung.
std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMillis,
                            &result) == 0) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

// The text an item message reads (LB_GETTEXT, CB_GETLBTEXT), its length
// asked first with the matching length message.
std::wstring ItemText(HWND window, UINT lengthMessage, UINT textMessage, int position)
{
    const auto length = Ask(window, lengthMessage, position);
    // List and combo boxes answer a position they do not have with -1.
    if (!length || *length < 0) {
        return L"<no answer>";
    }
    std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
    const auto copied = Ask(window, textMessage, position, reinterpret_cast<LPARAM>(text.data()));
    if (!copied || *copied < 0) {
        return L"<no answer>";
    }
    // The length message may report more than the text needs, so the copied count decides. For
    // "abc" with length 3 the buffer holds 4, and the cut to 3 drops the terminator.
    text.resize(static_cast<std::size_t>(*copied));
    return text;
}

std::vector<std::wstring> Items(HWND window, UINT countMessage, UINT lengthMessage,
                                UINT textMessage)
{
    std::vector<std::wstring> items;
    const auto count = Ask(window, countMessage);
    // An unanswered count and an error count of -1 both give an empty list.
    for (int i = 0; count && i < *count; ++i) {
        items.push_back(ItemText(window, lengthMessage, textMessage, i));
    }
    return items;
}

Place FromRect(const RECT &r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

std::ostream &operator<<(std::ostream &out, const Place &place)
{
    return out << place.left << ", " << place.top << ", " << place.width << " x " << place.height;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

bool IsClass(HWND window, const wchar_t *className)
{
    return _wcsicmp(ClassOf(window).c_str(), className) == 0;
}

std::wstring TextOf(HWND window)
{
    // WM_GETTEXT is sent because GetWindowTextW does not read a control's text in another process.
    const auto length = Ask(window, WM_GETTEXTLENGTH);
    if (!length) {
        return L"<no answer>";
    }
    std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
    const auto copied = Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!copied) {
        return L"<no answer>";
    }
    text.resize(static_cast<std::size_t>(*copied));
    return text;
}

Place ScreenPlace(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return FromRect(r);
}

Place PlaceInParent(HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    // The rectangle is mapped as two points from the screen to the parent's client area: a left
    // edge at 108 with the client area starting at 100 becomes 8.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
    return FromRect(r);
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

HWND ChildWith(HWND parent, const wchar_t *className, const wchar_t *text)
{
    for (HWND child : ChildrenOf(parent)) {
        // The class is checked first, so only windows of that class are asked for their text,
        // which can mean waiting for an answer.
        if (IsClass(child, className) && (text == nullptr || TextOf(child) == text)) {
            return child;
        }
    }
    return nullptr;
}

bool ShowsIcon(HWND window)
{
    for (HWND child : ChildrenOf(window)) {
        const auto style = GetWindowLongPtrW(child, GWL_STYLE);
        if (IsClass(child, L"Static") && (style & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && Ask(child, STM_GETICON).value_or(0) != 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> ComboItems(HWND combo)
{
    return Items(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

std::vector<std::wstring> ListLines(HWND list)
{
    return Items(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

int ListCount(HWND list)
{
    const auto count = Ask(list, LB_GETCOUNT);
    return count ? static_cast<int>(*count) : -1;
}

void SetText(HWND edit, const std::wstring &text)
{
    Ask(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// CB_SETCURSEL does not notify the combo box's parent, so the program gets no selection change
// event from this.
void SelectItem(HWND combo, int position) { Ask(combo, CB_SETCURSEL, position); }

void ShowDropDown(HWND combo, bool show) { Ask(combo, CB_SHOWDROPDOWN, show ? TRUE : FALSE); }

int ComboRowHeight(HWND combo)
{
    // Position 0 asks for the height of the list's rows; -1 would ask for the selection field.
    const auto height = Ask(combo, CB_GETITEMHEIGHT, 0);
    return height ? static_cast<int>(*height) : -1;
}

// Posted, so that a click which opens a modal box does not hold the caller until that box closes.
// The click may still be pending on return, so wait for its effect.
void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }
