#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "controls.h"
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

    // Handles what the queue holds as the program's event loop does.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Win32Kit::HandleMessage(msg);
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

HWND Window(const TControl &control) { return Win32Kit::ControlWindow(control); }

// A key pressed on window, through the event loop, as the keyboard's arrive.
void Key(HWND window, WPARAM key)
{
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    KitForm::Pump();
}

void Type(HWND window, const std::wstring &characters)
{
    for (const wchar_t c : characters) SendMessageW(window, WM_CHAR, c, 0);
}

// A key (Shift, Ctrl) held down for this thread while it lives, as
// GetKeyState sees it.
class KeyHeld {
public:
    explicit KeyHeld(int key) : key_(key) { Set(0x80); }
    ~KeyHeld() { Set(0); }

private:
    void Set(BYTE state) const
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[key_] = state;
        SetKeyboardState(keys);
    }

    int key_;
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
    HWND comboEdit() const { return FindWindowExW(Window(*form.combo), nullptr, L"Edit", nullptr); }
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

// Opened, the list is wide enough for its longest item, with room beside
// the text; the closed box keeps its width.
TEST_F(KitTest, TheOpenListIsAsWideAsItsWidestItem)
{
    const HWND combo = Window(*form.combo);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    const HDC dc = GetDC(combo);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    const std::wstring widest = L"Doh! an unknown Command...";
    SIZE text{};
    GetTextExtentPoint32W(dc, widest.c_str(), static_cast<int>(widest.size()), &text);
    SelectObject(dc, previous);
    ReleaseDC(combo, dc);

    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    KitForm::Pump();
    ASSERT_TRUE(IsWindowVisible(info.hwndList));
    RECT inside{};
    GetClientRect(info.hwndList, &inside);
    EXPECT_GE(inside.right - inside.left, text.cx + 4) << "the text is " << text.cx << " wide";
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    KitForm::Pump();
    RECT closed{};
    GetWindowRect(combo, &closed);
    EXPECT_EQ(closed.right - closed.left, 145);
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
// arrow keys do the same on a button; an edit field, and the combo box's,
// takes its text selected. Tab with Ctrl is no Tab.
TEST_F(KitTest, KeysMoveTheFocusThroughTheTabOrder)
{
    ASSERT_TRUE(form.first->Focused());
    {
        const KeyHeld ctrl(VK_CONTROL);
        Key(Window(*form.first), VK_TAB);
    }
    EXPECT_TRUE(form.first->Focused());
    EXPECT_EQ(form.first->Text(), "one");
    Key(Window(*form.first), VK_TAB);
    EXPECT_TRUE(form.second->Focused());
    EXPECT_EQ(Selection(Window(*form.second)), std::make_pair(DWORD{0}, DWORD{3}));
    form.combo->SetText("Date");
    Key(Window(*form.second), VK_TAB);
    EXPECT_TRUE(form.combo->Focused());
    EXPECT_EQ(Selection(comboEdit()), std::make_pair(DWORD{0}, DWORD{4}));
    Key(comboEdit(), VK_TAB);
    EXPECT_TRUE(form.button->Focused());  // past the disabled button
    Key(Window(*form.button), VK_RIGHT);
    EXPECT_TRUE(form.first->Focused());  // around the end
    EXPECT_EQ(Selection(Window(*form.first)), std::make_pair(DWORD{0}, DWORD{3}));
    {
        const KeyHeld shift(VK_SHIFT);
        Key(Window(*form.first), VK_TAB);
    }
    EXPECT_TRUE(form.button->Focused());
    Key(Window(*form.button), VK_UP);
    EXPECT_TRUE(form.combo->Focused());
}

// No button is a default or cancel one: Enter in a field and Escape do
// nothing, nor do their characters enter the field.
TEST_F(KitTest, EnterClicksOnlyTheFocusedButton)
{
    int clicks = 0;
    form.button->OnClick = [&] { ++clicks; };
    Key(Window(*form.first), VK_RETURN);
    Key(Window(*form.first), VK_ESCAPE);
    SetFocus(comboEdit());
    Key(comboEdit(), VK_RETURN);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form.first->Text(), "one");
    SetFocus(Window(*form.button));
    Key(Window(*form.button), VK_ESCAPE);
    EXPECT_EQ(clicks, 0);
    Key(Window(*form.button), VK_RETURN);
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
    {
        const KeyHeld shift(VK_SHIFT);
        Key(Window(*form.second), VK_TAB);
    }
    EXPECT_TRUE(form.button->Focused());  // around the start
    form.button->SetEnabled(false);
    EXPECT_EQ(GetFocus(), Win32Kit::FormWindow(form));
    {
        const KeyHeld shift(VK_SHIFT);
        Key(Win32Kit::FormWindow(form), VK_TAB);
    }
    // From the end of the order, past the two disabled buttons.
    EXPECT_TRUE(form.combo->Focused());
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
    PostMessageW(Window(*form.first), WM_CHAR, L'x', 0);
    PostClick(Window(*form.second));
    EXPECT_TRUE(form.KeepWaiting());
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(form.first->Text(), "one");
    EXPECT_TRUE(form.first->Focused());
    PostClick(Window(*form.button));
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
