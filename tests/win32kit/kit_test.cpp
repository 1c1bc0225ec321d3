#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "controls.h"
#include "kitnative.h"
#include "win32kit.h"

namespace {

// A small form of each kind of control that takes the focus, in the tab
// order first, second, combo, disabled, button.
class KitForm : public TForm {
public:
    KitForm()
    {
        first = Keep(std::make_unique<TEdit>(*this, "one"), {8, 8, 100, 21});
        second = Keep(std::make_unique<TEdit>(*this, "two"), {8, 40, 100, 21});
        combo = Keep(std::make_unique<TComboBox>(*this), {8, 72, 145, 21});
        for (const char *item : {"Date", "Time", "TickCount", "Doh! an unknown Command..."})
            combo->AddItem(item);
        disabled = Keep(std::make_unique<TButton>(*this, "off"), {8, 104, 75, 25});
        disabled->SetEnabled(false);
        button = Keep(std::make_unique<TButton>(*this, "on"), {90, 104, 75, 25});
        list = Keep(std::make_unique<TListBox>(*this), {8, 136, 200, 80});
        SetTabOrder({first, second, combo, disabled, button});
        SetOuterBounds({100, 100, 300, 300});
        ShowWindow(Win32Kit::FormWindow(*this), SW_SHOWNORMAL);
        SetForegroundWindow(Win32Kit::FormWindow(*this));
        Pump();
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    TEdit *first;
    TEdit *second;
    TComboBox *combo;
    TButton *disabled;
    TButton *button;
    TListBox *list;

private:
    template <typename T>
    T *Keep(std::unique_ptr<T> control, const TRect &bounds)
    {
        control->SetBounds(bounds);
        T *const kept = control.get();
        controls_.push_back(std::move(control));
        return kept;
    }

    std::vector<std::unique_ptr<TControl>> controls_;
};

void Key(HWND window, WPARAM key) { SendMessageW(window, WM_KEYDOWN, key, 0); }

void Type(HWND window, const std::wstring &characters)
{
    for (const wchar_t c : characters) SendMessageW(window, WM_CHAR, c, 0);
}

// Shift held down for this thread while it lives, as GetKeyState sees it.
class ShiftDown {
public:
    ShiftDown() { Set(0x80); }
    ~ShiftDown() { Set(0); }

private:
    static void Set(BYTE state)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = state;
        SetKeyboardState(keys);
    }
};

std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

class KitTest : public ::testing::Test {
protected:
    KitForm form;
    HWND comboEdit() const { return form.combo->native().edit; }
};

// What typing into the empty field shows: the typed letters in the user's
// case, the rest of the first item they start, selected.
TEST_F(KitTest, ComboCompletesFromItemsIgnoringCase)
{
    const struct {
        const wchar_t *typed;
        const char *text;
        int position;
        DWORD selectedFrom;
    } cases[] = {
        {L"t", "time", 1, 1},
        {L"tic", "tickCount", 2, 3},
        {L"DOH", "DOH! an unknown Command...", 3, 3},
        // "d" completed Date; "dx" matches nothing and simply enters, and
        // the system's list, which follows the field, selects nothing.
        {L"dx", "dx", -1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        form.combo->SetItemIndex(-1);
        form.combo->SetText("");
        Type(comboEdit(), c.typed);
        EXPECT_EQ(form.combo->Text(), c.text);
        EXPECT_EQ(form.combo->ItemIndex(), c.position);
        EXPECT_EQ(Selection(comboEdit()).first, c.selectedFrom);
    }
}

TEST_F(KitTest, BackspaceClearsThePositionThenEdits)
{
    form.combo->SetText("");
    Type(comboEdit(), L"tic");
    Type(comboEdit(), L"\b");
    EXPECT_EQ(form.combo->ItemIndex(), -1);
    EXPECT_EQ(form.combo->Text(), "tic");
    Type(comboEdit(), L"\b");
    EXPECT_EQ(form.combo->Text(), "ti");
}

// Tab and Shift+Tab wrap through the enabled controls in tab order; the
// arrow keys do the same on a button; an edit field takes its text selected.
TEST_F(KitTest, KeysMoveTheFocusThroughTheTabOrder)
{
    ASSERT_TRUE(form.first->Focused());
    Key(form.first->native().window, VK_TAB);
    EXPECT_TRUE(form.second->Focused());
    EXPECT_EQ(Selection(form.second->native().window), std::make_pair(DWORD{0}, DWORD{3}));
    Key(form.second->native().window, VK_TAB);
    EXPECT_TRUE(form.combo->Focused());
    Key(comboEdit(), VK_TAB);
    EXPECT_TRUE(form.button->Focused());  // past the disabled button
    Key(form.button->native().window, VK_RIGHT);
    EXPECT_TRUE(form.first->Focused());  // around the end
    {
        const ShiftDown shift;
        Key(form.first->native().window, VK_TAB);
    }
    EXPECT_TRUE(form.button->Focused());
    Key(form.button->native().window, VK_UP);
    EXPECT_TRUE(form.combo->Focused());
}

TEST_F(KitTest, EnterClicksOnlyTheFocusedButton)
{
    int clicks = 0;
    form.button->OnClick = [&] { ++clicks; };
    Key(form.first->native().window, VK_RETURN);
    Type(form.first->native().window, L"\r");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form.first->Text(), "one");
    Key(form.button->native().window, VK_RETURN);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KitTest, DisablingTheFocusedControlHandsTheFocusToTheForm)
{
    ASSERT_TRUE(form.first->Focused());
    form.first->SetEnabled(false);
    EXPECT_EQ(GetFocus(), Win32Kit::FormWindow(form));
    // The next Tab starts from the top of the order.
    Key(Win32Kit::FormWindow(form), VK_TAB);
    EXPECT_TRUE(form.second->Focused());
}

void PostClick(HWND button)
{
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// While a handler waits, the pointer shows it, typing and clicks for the
// window are dropped; the exit button's click arrives, and a close ends the
// wait and leaves the quit for the event loop.
TEST_F(KitTest, TheWaitDropsTheWindowsInputButTheExitButtonAndTheClose)
{
    int exits = 0;
    form.SetWaitExitButton(*form.button);
    form.button->OnClick = [&] { ++exits; };
    PostMessageW(form.first->native().window, WM_CHAR, L'x', 0);
    PostClick(form.second->native().window);
    EXPECT_TRUE(form.KeepWaiting());
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(form.first->Text(), "one");
    EXPECT_TRUE(form.first->Focused());
    PostClick(form.button->native().window);
    EXPECT_TRUE(form.KeepWaiting());
    EXPECT_EQ(exits, 1);

    PostMessageW(Win32Kit::FormWindow(form), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.KeepWaiting());
    EXPECT_FALSE(form.KeepWaiting());
    form.AfterHandler();
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(KitTest, ListInsertsAtTheTopAndShowsALineUpToItsNul)
{
    form.list->InsertAtTop("older");
    form.list->InsertAtTop(std::string("newer\0hidden", 12));
    ASSERT_EQ(form.list->Count(), 2);
    EXPECT_EQ(form.list->Line(0), "newer");
    EXPECT_EQ(form.list->Line(1), "older");
    form.list->Clear();
    EXPECT_EQ(form.list->Count(), 0);
}

}  // namespace
