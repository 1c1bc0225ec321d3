// A label's look on the screen: a disabled label is drawn engraved, its
// text in grey over a copy in the highlight colour one pixel right and down,
// as the Qt kit draws it; an enabled one is plain text.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "controls.h"
#include "win32kit.h"

namespace {

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The pixels of a window's client area as the screen shows them, row by row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colours;
    COLORREF at(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
    int count(COLORREF colour) const
    {
        int n = 0;
        for (const COLORREF c : colours) n += c == colour ? 1 : 0;
        return n;
    }
};

Pixels Grab(HWND window)
{
    RECT area{};
    GetClientRect(window, &area);
    Pixels grabbed;
    grabbed.width = area.right;
    grabbed.height = area.bottom;
    const HDC screen = GetDC(window);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, grabbed.width, grabbed.height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, grabbed.width, grabbed.height, screen, 0, 0, SRCCOPY);
    for (int y = 0; y < grabbed.height; ++y) {
        for (int x = 0; x < grabbed.width; ++x) grabbed.colours.push_back(GetPixel(memory, x, y));
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return grabbed;
}

// Grey text pixels with a highlight pixel one right and one down.
int EngravedPixels(const Pixels &pixels, COLORREF grey, COLORREF light)
{
    int n = 0;
    for (int y = 0; y + 1 < pixels.height; ++y) {
        for (int x = 0; x + 1 < pixels.width; ++x)
            n += pixels.at(x, y) == grey && pixels.at(x + 1, y + 1) == light ? 1 : 0;
    }
    return n;
}

class LabelForm : public TForm {
public:
    LabelForm() : label(std::make_unique<TLabel>(*this, "命令 Command"))
    {
        label->SetBounds({8, 8, 10, 10});
        label->AutoSize();
        SetOuterBounds({100, 100, 300, 120});
        ShowWindow(Win32Kit::FormWindow(*this), SW_SHOWNORMAL);
        Show();
    }

    // The form drawn on the screen as it stands.
    void Show()
    {
        RedrawWindow(Win32Kit::FormWindow(*this), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
    }

    std::unique_ptr<TLabel> label;
};

HWND LabelWindow(const LabelForm &form)
{
    return FindWindowExW(Win32Kit::FormWindow(form), nullptr, L"Static", nullptr);
}

TEST(Label, ADisabledLabelIsDrawnEngravedAnEnabledOnePlain)
{
    const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    ASSERT_NE(light, GetSysColor(COLOR_BTNFACE)) << "the highlight would not show";
    LabelForm form;
    const HWND label = LabelWindow(form);
    ASSERT_NE(label, nullptr);

    const Pixels enabled = Grab(label);
    EXPECT_GT(enabled.count(GetSysColor(COLOR_WINDOWTEXT)), 0) << "no text drawn";
    EXPECT_EQ(enabled.count(light), 0);

    form.label->SetEnabled(false);
    form.Show();
    const Pixels disabled = Grab(label);
    EXPECT_EQ(disabled.count(GetSysColor(COLOR_WINDOWTEXT)), 0) << "not greyed";
    EXPECT_GT(EngravedPixels(disabled, grey, light), 0)
        << "no grey text pixel with a highlight one right and one down";

    form.label->SetEnabled(true);
    form.Show();
    EXPECT_EQ(Grab(label).colours, enabled.colours) << "enabled again, not drawn as before";
}

}  // namespace
