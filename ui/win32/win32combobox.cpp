// The combo box: the system's COMBOBOX with an edit field and a drop-down
// list (CBS_DROPDOWN), items in their stored order. What a printable
// character and Backspace do in its field is the typing rules' answer
// (ui/combotyping.h), which the kit reads the field into and shows.

#include <algorithm>
#include <string>
#include <vector>

#include "combotyping.h"
#include "layoutscale.h"
#include "win32native.h"
#include "wintext.h"

// After windows.h, which win32native.h brings: CB_SETMINVISIBLE and
// CB_GETMINVISIBLE.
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
    void FitBeforeShow() override
    {
        ApplyHeights();
        ApplyOpenListWidth();
    }
    void ApplyHeights();
    // The open list as wide as its widest item needs; the closed box keeps
    // its width.
    void ApplyOpenListWidth();

    HWND edit = nullptr;
    WNDPROC editProc = nullptr;  // the system's, which the kit's hands on to
    int itemHeight = 0;          // rows of the list, 0: the font's
    int fieldHeight = 0;         // the closed height, 0: not placed yet
};

// Rows the open list shows: up to 8, so every item of a short list shows.
constexpr int kVisibleRows = 8;

// A height of the field (row -1) or of the list's rows (row 0), set only
// where it differs from the box's own: each setting lays the box and its
// children out anew.
void SetRowHeight(HWND combo, int row, int height)
{
    const auto which = static_cast<WPARAM>(row);
    if (SendMessageW(combo, CB_GETITEMHEIGHT, which, 0) != height)
        SendMessageW(combo, CB_SETITEMHEIGHT, which, height);
}

std::wstring ItemText(HWND combo, int position)
{
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, position, 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(combo, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// The field's places are UTF-16 units; the typing rules count characters,
// each of which starts at a unit other than the low half of a pair.
bool IsLowHalf(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int Characters(std::wstring_view units)
{
    return static_cast<int>(std::ranges::count_if(units, [](wchar_t u) { return !IsLowHalf(u); }));
}

DWORD Units(std::wstring_view text, int characters)
{
    std::size_t units = 0;
    for (int i = 0; i < characters && units < text.size(); ++i) {
        ++units;
        while (units < text.size() && IsLowHalf(text[units])) ++units;
    }
    return static_cast<DWORD>(units);
}

ComboField ReadField(const ComboNative &combo)
{
    const std::wstring text = Win32Kit::WindowText(combo.edit);
    const auto [start, end] = Selection(combo.edit);
    const std::wstring_view units(text);
    const auto position = SendMessageW(combo.window, CB_GETCURSEL, 0, 0);
    return {Narrow(text), Characters(units.substr(0, start)),
            Characters(units.substr(start, end - start)),
            position == CB_ERR ? -1 : static_cast<int>(position)};
}

std::vector<std::string> Items(HWND combo)
{
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) items.push_back(Narrow(ItemText(combo, i)));
    return items;
}

// Shows what the typing rules answered: the selected position, the text
// and its selection (the system's list would empty the field when no
// position is selected, so the text is set after it).
void ShowField(const ComboNative &combo, const ComboField &field)
{
    const std::wstring text = Widen(field.text);
    SendMessageW(combo.window, CB_SETCURSEL, static_cast<WPARAM>(field.position), 0);
    SetWindowTextW(combo.edit, text.c_str());
    SendMessageW(combo.edit, EM_SETSEL, Units(text, field.selectionStart),
                 Units(text, field.selectionStart + field.selectionLength));
}

void ApplyBackspace(const ComboNative &combo)
{
    const ComboField before = ReadField(combo);
    const ComboField after = ComboTyping::Backspace(before);
    if (after.position != before.position) ShowField(combo, ComboTyping::ClearPosition(before));
    if (after.text == before.text) return;
    // The deletion as the field's own edit, which its undo takes back.
    const std::wstring text = Win32Kit::WindowText(combo.edit);
    const DWORD start = Units(text, after.selectionStart);
    const auto deleted = static_cast<DWORD>(text.size() - Widen(after.text).size());
    SendMessageW(combo.edit, EM_SETSEL, start, start + deleted);
    SendMessageW(combo.edit, WM_CLEAR, 0, 0);
}

// The edit field took a character: Backspace, or a character the items
// complete. True when the character was used up.
bool ComboEditChar(ComboNative &combo, wchar_t typed)
{
    if (typed == L'\b') {
        ApplyBackspace(combo);
        return true;
    }
    // Control characters, and the halves of a character beyond the BMP,
    // simply enter the field.
    if (typed < 0x20 || typed == 0x7F || (typed >= 0xD800 && typed <= 0xDFFF)) return false;
    const auto completed =
        ComboTyping::Typed(ReadField(combo), Narrow(std::wstring(1, typed)), Items(combo.window));
    if (completed) ShowField(combo, *completed);
    return completed.has_value();
}

// The edit field's own procedure: its characters are completed before the
// system's field takes them. Enter and Escape reach it only while the list
// is open, to close it; their characters would only beep.
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto &combo = static_cast<ComboNative &>(Win32Kit::NativeOf(window));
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
    SetWindowLongPtrW(edit, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(static_cast<TControl::Native *>(this)));
    editProc = Win32Kit::Subclass(edit, &EditProc);
}

void ComboNative::ApplyFont()
{
    Native::ApplyFont();
    ApplyHeights();
    ApplyOpenListWidth();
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
    // Until the box has its place there is nothing to fit, and until the
    // form first shows the fitting waits for the last of the box's settings:
    // each fitting lays the box and its children out anew, its drop-down
    // list a window of its own.
    if (fieldHeight == 0 || !form.native().shownOnce) return;
    if (fieldHeight > kEdges) SetRowHeight(window, -1, fieldHeight - kEdges);
    if (itemHeight > 0) SetRowHeight(window, 0, itemHeight);
    // The themed combo box (the system's common controls 6, which the
    // program's manifest asks for) sizes its open list by the rows it is
    // told to show, whatever the window's height; an older one, which knows
    // no such message, by the window's height, which then also holds the
    // open list. Setting a height the box does not use would lay it and its
    // list out once more.
    SendMessageW(window, CB_SETMINVISIBLE, kVisibleRows, 0);
    if (SendMessageW(window, CB_GETMINVISIBLE, 0, 0) == kVisibleRows) return;
    const auto row = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
    RECT r{};
    GetWindowRect(window, &r);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left,
                 (r.bottom - r.top) + kVisibleRows * row + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ComboNative::ApplyOpenListWidth()
{
    // Measured once the box has its font, as it first shows and after.
    if (!form.native().shownOnce) return;
    const HDC dc = GetDC(window);
    const HGDIOBJ previous = SelectObject(dc, Win32Kit::FontOf(*this));
    const auto count = static_cast<int>(SendMessageW(window, CB_GETCOUNT, 0, 0));
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const std::wstring text = ItemText(window, i);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        widths.push_back(size.cx);
    }
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    // The list's frame and the margin beside a row's text, an edge's width
    // on each side for each; and the scroll bar where the list has more rows
    // than it shows.
    int padding = 4 * GetSystemMetrics(SM_CXEDGE);
    if (count > kVisibleRows) padding += GetSystemMetrics(SM_CXVSCROLL);
    RECT closed{};
    GetWindowRect(window, &closed);
    const int width = LayoutScale::OpenListWidth(closed.right - closed.left, widths, padding);
    SendMessageW(window, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

TComboBox::TComboBox(TForm &owner, const TRect &bounds, bool enabled)
    : TControl(Win32Kit::NewControl<ComboNative>(
          owner, L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0, {},
          bounds, enabled))
{
    static_cast<ComboNative &>(native()).fieldHeight = bounds.Height;
    // Any text: the field has no length limit.
    SendMessageW(native().window, CB_LIMITTEXT, 0, 0);
}

void TComboBox::AddItem(std::string_view item)
{
    SendMessageW(native().window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    static_cast<ComboNative &>(native()).ApplyOpenListWidth();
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
