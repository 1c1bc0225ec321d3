// The window's message box, built from an in-memory dialog template and run
// by the system's dialog manager, which gives it its modal loop, Enter and
// Escape and its accessibility as a dialog. The system's own message box
// would do the same, but it plays the system's sound as it opens; this box
// calls nothing that plays one.

#include "win32messagebox.h"

#include <algorithm>
#include <string>

namespace {

// The layout in dialog units of the box's font, as the system's message box
// lays its own out: a margin around the text, the button below it.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
// The text's static control and its measure break lines alike: between
// words, and inside a word longer than a line as an edit field does, so no
// line runs past the limit.
constexpr DWORD kTextStyle = SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL;
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;

struct BoxContent {
    std::wstring text;  // up to its first NUL, as a window text goes
    std::wstring caption;
    HFONT font;
};

// A dialog with no items: its two controls are made when it starts.
struct alignas(4) EmptyDialogTemplate {
    DLGTEMPLATE dialog;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

// The font's dialog units: across, a quarter of its letters' mean width;
// down, an eighth of its text height.
struct DialogUnits {
    int baseWidth;
    int baseHeight;
    int X(int units) const { return MulDiv(units, baseWidth, 4); }
    int Y(int units) const { return MulDiv(units, baseHeight, 8); }
};

DialogUnits UnitsOf(HDC dc)
{
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    GetTextExtentPoint32W(dc, kLetters, 52, &letters);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// The text's size when its lines are broken to fit widthLimit.
SIZE TextSize(HDC dc, const std::wstring &text, int widthLimit, int lineHeight)
{
    RECT area{0, 0, widthLimit, 0};
    DrawTextW(dc, text.c_str(), -1, &area, kTextFormat | DT_CALCRECT);
    return {std::min<LONG>(area.right, widthLimit), std::max<LONG>(area.bottom, lineHeight)};
}

// A child's id goes where a menu's handle would: the Windows API's cast.
// NOLINTBEGIN(performance-no-int-to-ptr)
HWND NewChild(HWND dialog, const wchar_t *windowClass, const wchar_t *text, DWORD style, int id,
              HFONT font)
{
    const HWND child = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                       0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}
// NOLINTEND(performance-no-int-to-ptr)

// Sizes the box around its text and button and puts it in the middle of the
// screen.
void LayOut(HWND dialog, HWND text, HWND button, const BoxContent &content)
{
    const HDC dc = GetDC(dialog);
    const HGDIOBJ previous = SelectObject(dc, content.font);
    const DialogUnits units = UnitsOf(dc);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const SIZE textSize = TextSize(dc, content.text, screenWidth / 2, units.baseHeight);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);

    const int margin = units.X(kMargin);
    const SIZE buttonSize{units.X(kButtonWidth), units.Y(kButtonHeight)};
    const int clientWidth = std::max(textSize.cx, buttonSize.cx) + 2 * margin;
    const int buttonTop = margin + textSize.cy + units.Y(kMargin);
    MoveWindow(text, margin, margin, textSize.cx, textSize.cy, FALSE);
    MoveWindow(button, (clientWidth - buttonSize.cx) / 2, buttonTop, buttonSize.cx, buttonSize.cy,
               FALSE);

    RECT frame{0, 0, clientWidth, buttonTop + buttonSize.cy + margin};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    MoveWindow(dialog, (screenWidth - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
               width, height, FALSE);
}

// The box's controls are plain ones, which screen readers read as a
// dialog's text and its button.
void Build(HWND dialog, const BoxContent &content)
{
    SetWindowTextW(dialog, content.caption.c_str());
    const HWND text =
        NewChild(dialog, L"STATIC", content.text.c_str(), kTextStyle, -1, content.font);
    const HWND button =
        NewChild(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, content.font);
    LayOut(dialog, text, button, content);
    SetFocus(button);
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The box's content comes as the dialog's integer parameter.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        Build(dialog, *reinterpret_cast<const BoxContent *>(lParam));
        return FALSE;  // the focus is set
    }
    // OK, Enter (IDOK), Escape and the close box (IDCANCEL) all close it.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

HFONT NewMessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace

namespace Win32Kit {

void ShowQuietBox(HWND owner, std::wstring_view text, std::wstring_view caption)
{
    const BoxContent content{std::wstring(text.substr(0, text.find(L'\0'))), std::wstring(caption),
                             NewMessageFont()};
    EmptyDialogTemplate box{};
    box.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &box.dialog, owner, &BoxProc,
                            reinterpret_cast<LPARAM>(&content));
    DeleteObject(content.font);
}

}  // namespace Win32Kit
