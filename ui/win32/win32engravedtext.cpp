#include "win32engravedtext.h"

#include <string>

#include "win32native.h"

namespace {

// As the STATIC draws its SS_LEFTNOWORDWRAP | SS_NOPREFIX text, so the grey
// text lies where the enabled text lay.
constexpr UINT kLabelFormat = DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX;

// The messages' results and parameters are integer words that hold handles:
// the casts back from them are the Windows API's.
// NOLINTBEGIN(performance-no-int-to-ptr)
void DrawEngraved(HWND label, HDC dc)
{
    RECT area{};
    GetClientRect(label, &area);
    // The parent colours a static's background, as the STATIC asks it to.
    const auto background = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(label)));
    FillRect(dc, &area, background != nullptr ? background : GetSysColorBrush(COLOR_BTNFACE));
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    const std::wstring text = Win32Kit::WindowText(label);
    SetBkMode(dc, TRANSPARENT);
    RECT light = area;
    OffsetRect(&light, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawTextW(dc, text.c_str(), -1, &light, kLabelFormat);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), -1, &area, kLabelFormat);
    if (previous != nullptr) SelectObject(dc, previous);
}

}  // namespace

namespace Win32Kit {

bool PaintDisabledLabel(HWND label, UINT message, WPARAM wParam)
{
    if ((message != WM_PAINT && message != WM_PRINTCLIENT) || IsWindowEnabled(label)) return false;
    if (message == WM_PRINTCLIENT) {
        DrawEngraved(label, reinterpret_cast<HDC>(wParam));
        return true;
    }
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(label, &paint);
    DrawEngraved(label, dc);
    EndPaint(label, &paint);
    return true;
}
// NOLINTEND(performance-no-int-to-ptr)

}  // namespace Win32Kit
