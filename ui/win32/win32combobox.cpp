// The combo box: the system's COMBOBOX with an edit field and a drop-down
// list (CBS_DROPDOWN), items in their stored order, and the completion of
// what the user types from its items:
// - after each printable character, the text before the caret (or before
//   the selected part) plus that character is looked up, ignoring letter
//   case, as the start of an item, first match in list order;
// - on a match that item becomes the selected position, the field shows the
//   typed characters in the user's own letter case followed by the rest of
//   the item, and the rest is selected, so typing on replaces it;
// - Backspace first clears the selected position, then edits the text.

#include <string>

#include "win32native.h"
#include "wintext.h"

// After windows.h, which win32native.h brings: CB_SETMINVISIBLE.
#include <commctrl.h>

namespace {

// The combo box's system windows: the COMBOBOX and its edit field, whose
// typing the kit's own procedure sees first, and the heights the kit keeps.
struct ComboNative final : TControl::Native {
    ComboNative(TForm &form, HWND window);
    void ApplyFont() override;
    // The window's height also holds the open list; the field keeps the
    // given height.
    void Place(const TRect &bounds) override;
    void ApplyHeights();

    HWND edit = nullptr;
    WNDPROC editProc = nullptr;  // the system's, which the kit's hands on to
    int itemHeight = 0;          // rows of the list, 0: the font's
    int fieldHeight = 0;         // the closed height, 0: the font's
};

// Rows the open list shows: up to 8, so every item of a short list shows.
constexpr int kVisibleRows = 8;

std::wstring ItemText(HWND combo, int position)
{
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, position, 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(combo, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

bool StartsWithIgnoringCase(const std::wstring &text, const std::wstring &prefix)
{
    if (text.size() < prefix.size()) return false;
    const int length = static_cast<int>(prefix.size());
    return CompareStringOrdinal(text.data(), length, prefix.data(), length, TRUE) == CSTR_EQUAL;
}

int FindPrefix(HWND combo, const std::wstring &prefix)
{
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (StartsWithIgnoringCase(ItemText(combo, i), prefix)) return i;
    }
    return -1;
}

std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

bool CompleteTyped(const ComboNative &combo, wchar_t typed)
{
    const std::wstring text = Win32Kit::WindowText(combo.edit);
    const DWORD keep = Selection(combo.edit).first;
    const std::wstring prefix = text.substr(0, keep) + typed;
    const int match = FindPrefix(combo.window, prefix);
    if (match < 0) return false;

    const std::wstring rest = ItemText(combo.window, match).substr(prefix.size());
    SendMessageW(combo.window, CB_SETCURSEL, match, 0);
    SetWindowTextW(combo.edit, (prefix + rest).c_str());
    SendMessageW(combo.edit, EM_SETSEL, prefix.size(), -1);
    return true;
}

// No item selected any more; the field keeps its text and selection, which
// the system would empty.
void ClearPositionKeepingText(const ComboNative &combo)
{
    if (SendMessageW(combo.window, CB_GETCURSEL, 0, 0) == CB_ERR) return;
    const std::wstring text = Win32Kit::WindowText(combo.edit);
    const auto [start, end] = Selection(combo.edit);
    SendMessageW(combo.window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(combo.edit, text.c_str());
    SendMessageW(combo.edit, EM_SETSEL, start, end);
}

// The edit field took a character: completes from the items. True when the
// character was used up.
bool ComboEditChar(ComboNative &combo, wchar_t typed)
{
    if (typed == L'\b') {
        ClearPositionKeepingText(combo);
        return false;
    }
    // Control characters, and the halves of a character beyond the BMP,
    // simply enter the field.
    if (typed < 0x20 || typed == 0x7F || (typed >= 0xD800 && typed <= 0xDFFF)) return false;
    return CompleteTyped(combo, typed);
}

// The edit field's own procedure: its characters are completed before the
// system's field takes them. Enter and Escape reach it only while the list
// is open, to close it; their characters would only beep.
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto &combo = *reinterpret_cast<ComboNative *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_CHAR) {
        const auto typed = static_cast<wchar_t>(wParam);
        if (typed == L'\r' || typed == 0x1B || ComboEditChar(combo, typed)) return 0;
    }
    return CallWindowProcW(combo.editProc, window, message, wParam, lParam);
}

}  // namespace

ComboNative::ComboNative(TForm &form, HWND window) : Native(form, window)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(window, &info);
    edit = info.hwndItem;
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
}

void ComboNative::ApplyFont()
{
    Native::ApplyFont();
    ApplyHeights();
}

void ComboNative::Place(const TRect &bounds)
{
    Native::Place(bounds);
    fieldHeight = bounds.Height;
    ApplyHeights();
}

void ComboNative::ApplyHeights()
{
    // The field's height is its row plus the 3-pixel edges above and below.
    constexpr int kEdges = 6;
    if (fieldHeight > kEdges)
        SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), fieldHeight - kEdges);
    if (itemHeight > 0) SendMessageW(window, CB_SETITEMHEIGHT, 0, itemHeight);
    SendMessageW(window, CB_SETMINVISIBLE, kVisibleRows, 0);
    // The window's height, as the system takes it, also holds the open list.
    const auto row = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
    RECT r{};
    GetWindowRect(window, &r);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left,
                 (r.bottom - r.top) + kVisibleRows * row + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TComboBox::TComboBox(TForm &owner)
    : TControl(Win32Kit::NewControl<ComboNative>(
          owner, L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0, {}))
{
    // Any text: the field has no length limit.
    SendMessageW(native().window, CB_LIMITTEXT, 0, 0);
}

void TComboBox::AddItem(std::string_view item)
{
    SendMessageW(native().window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

int TComboBox::Count() const
{
    return static_cast<int>(SendMessageW(native().window, CB_GETCOUNT, 0, 0));
}

std::string TComboBox::Item(int position) const
{
    return Narrow(ItemText(native().window, position));
}

int TComboBox::ItemIndex() const
{
    const auto position = SendMessageW(native().window, CB_GETCURSEL, 0, 0);
    return position == CB_ERR ? -1 : static_cast<int>(position);
}

void TComboBox::SetItemIndex(int position)
{
    SendMessageW(native().window, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

std::string TComboBox::Text() const { return Narrow(Win32Kit::WindowText(native().window)); }

void TComboBox::SetText(std::string_view text)
{
    SetWindowTextW(native().window, Widen(text).c_str());
}

void TComboBox::SetItemHeight(int pixels)
{
    auto &combo = static_cast<ComboNative &>(native());
    combo.itemHeight = pixels;
    combo.ApplyHeights();
}
