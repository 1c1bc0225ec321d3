// The communication list: the system's LISTBOX with single selection, a
// vertical scroll bar when the lines exceed its height and none across, so
// long lines are cut at the right edge. The system shows a line up to its
// first NUL, which is where the text handed to it ends.

#include "exception.h"
#include "win32native.h"
#include "wintext.h"

namespace {

// The list's window and the height of its rows, which a new font resets.
struct ListNative final : TControl::Native {
    using Native::Native;
    void ApplyFont() override
    {
        Native::ApplyFont();
        if (itemHeight > 0) SendMessageW(window, LB_SETITEMHEIGHT, 0, itemHeight);
    }

    int itemHeight = 0;  // 0: the font's
};

}  // namespace

TListBox::TListBox(TForm &owner, const TRect &bounds, bool enabled)
    : TControl(Win32Kit::NewControl<ListNative>(
          owner, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
          WS_EX_CLIENTEDGE, {}, bounds, enabled))
{
}

void TListBox::InsertAtTop(std::string_view line)
{
    const auto result = SendMessageW(native().window, LB_INSERTSTRING, 0,
                                     reinterpret_cast<LPARAM>(Widen(line).c_str()));
    if (result == LB_ERR || result == LB_ERRSPACE)
        throw Exception("Unable to insert a line", "EOutOfResources");
}

void TListBox::Clear() { SendMessageW(native().window, LB_RESETCONTENT, 0, 0); }

int TListBox::Count() const
{
    return static_cast<int>(SendMessageW(native().window, LB_GETCOUNT, 0, 0));
}

std::string TListBox::Line(int position) const
{
    const HWND list = native().window;
    const auto length = SendMessageW(list, LB_GETTEXTLEN, position, 0);
    if (length == LB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(list, LB_GETTEXT, position, reinterpret_cast<LPARAM>(text.data()))));
    return Narrow(text);
}

int TListBox::ItemIndex() const
{
    const auto position = SendMessageW(native().window, LB_GETCURSEL, 0, 0);
    return position == LB_ERR ? -1 : static_cast<int>(position);
}

void TListBox::SetItemIndex(int position)
{
    SendMessageW(native().window, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

void TListBox::SetItemHeight(int pixels)
{
    static_cast<ListNative &>(native()).itemHeight = pixels;
    SendMessageW(native().window, LB_SETITEMHEIGHT, 0, pixels);
}
