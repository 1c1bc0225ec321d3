// The window's message box (ShowMessage) through its system windows: what
// it shows, where it sits, the keys that close it, and that the kit calls
// none of the system's functions that play a sound.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls.h"
#include "win32kit.h"
#include "win32native.h"

namespace {

// FindWindowW looks the box up by this caption, so it must equal the title SetUp gives the
// application; otherwise the reader waits ten seconds and reports no box.
constexpr wchar_t kTitle[] = L"Kitbox";

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// What the box showed, read from another thread while it was up.
struct SeenBox {
    bool found = false;
    bool closedByKey = false;
    HWND owner = nullptr;
    bool ownerEnabled = true;
    RECT frame{};
    std::vector<std::wstring> classes;
    std::wstring text;
    RECT textArea{};
    int lineHeight = 0;
    bool icon = false;
    std::wstring button;
    int buttonId = 0;
    bool focusOnButton = false;
    // Whole lines in the text area: a height of 32 over a line height of 16 gives 2. With no text
    // control read, lineHeight stays 0 and so does the answer.
    int lines() const { return lineHeight > 0 ? (textArea.bottom - textArea.top) / lineHeight : 0; }
};

// A context fresh from GetDC holds the default font, so the control's own font is selected before
// measuring, and the previous one put back before the release.
int LineHeightOf(HWND control)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

void ReadChildren(HWND box, SeenBox &seen)
{
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        seen.classes.push_back(ClassOf(child));
        const auto style = GetWindowLongPtrW(child, GWL_STYLE);
        // Static types are numbers under SS_TYPEMASK, not separate bits: SS_ICON is 3, SS_CENTER 1
        // and SS_RIGHT 2, so a plain bit test would take centred text for an icon.
        if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) seen.icon = true;
        if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) != SS_ICON) {
            seen.text = Win32Kit::WindowText(child);
            seen.textArea = ScreenRect(child);
            seen.lineHeight = LineHeightOf(child);
        }
        if (ClassOf(child) == L"Button") {
            seen.button = Win32Kit::WindowText(child);
            seen.buttonId = GetDlgCtrlID(child);
        }
    }
}

// Polls every 10 ms for at most ten seconds. It handles no messages, so it belongs on the reader
// thread, while the thread inside ShowMessage runs the box.
bool WaitFor(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Finds the box, reads it, then presses key where the focus is; a box that
// the key left open is closed from here, so the test goes on.
SeenBox ReadAndPress(WPARAM key)
{
    SeenBox seen;
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = FindWindowW(L"#32770", kTitle)) != nullptr; })) return seen;
    seen.found = true;
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    // The box can be found before the focus is set, and the keys go to the focus window. If no
    // focus appears, hwndFocus stays null, the posted keys miss the box and the IDOK command below
    // closes it.
    WaitFor([&] {
        return GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread) &&
               thread.hwndFocus != nullptr;
    });
    // Read before any key is posted, since the owner should be enabled again once the box has
    // closed.
    seen.owner = GetWindow(box, GW_OWNER);
    seen.ownerEnabled = seen.owner != nullptr && IsWindowEnabled(seen.owner);
    seen.frame = ScreenRect(box);
    ReadChildren(box, seen);
    seen.focusOnButton = thread.hwndFocus != nullptr && ClassOf(thread.hwndFocus) == L"Button";
    // Posted, not sent: a dialog's loop turns Enter and Escape into commands only for messages it
    // takes from the queue, and a sent one would go straight to the button's window procedure.
    PostMessageW(thread.hwndFocus, WM_KEYDOWN, key, 0);
    PostMessageW(thread.hwndFocus, WM_KEYUP, key, 0);
    seen.closedByKey = WaitFor([&] { return !IsWindow(box); });
    if (!seen.closedByKey) PostMessageW(box, WM_COMMAND, IDOK, 0);
    return seen;
}

// The reader starts first because ShowMessage holds this thread until the box is closed. The
// reader fills seen, which is not read here before join, so no lock is needed.
SeenBox ShowAndPress(const std::string &text, WPARAM key)
{
    SeenBox seen;
    std::thread reader([&] { seen = ReadAndPress(key); });
    ShowMessage(text);
    reader.join();
    return seen;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { Win32Kit::SetApplicationTitle("Kitbox"); }
};

TEST_F(MessageBoxTest, ShowsTheTextUnchangedWithNoIconAndOneOk)
{
    const SeenBox seen = ShowAndPress("one & two\r\nthree", VK_RETURN);
    ASSERT_TRUE(seen.found) << "no box captioned with the application title";
    EXPECT_EQ(seen.classes, (std::vector<std::wstring>{L"Static", L"Button"}));
    EXPECT_EQ(seen.text, L"one & two\r\nthree");
    EXPECT_EQ(seen.lines(), 2) << "CR LF starts a new line";
    EXPECT_FALSE(seen.icon);
    EXPECT_EQ(seen.button, L"OK");
    EXPECT_EQ(seen.buttonId, IDOK);
    EXPECT_TRUE(seen.focusOnButton);
}

TEST_F(MessageBoxTest, EnterAndEscapeEachCloseIt)
{
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Escape");
        const SeenBox seen = ShowAndPress("Closed by a key", key);
        ASSERT_TRUE(seen.found);
        // A closed box alone proves nothing, as ReadAndPress also closes one that the key left
        // open; closedByKey tells the two apart.
        EXPECT_TRUE(seen.closedByKey);
    }
}

std::string Repeated(const std::string &part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// Long texts break into lines no wider than half the screen: between words,
// inside a word longer than a line, between Chinese characters.
TEST_F(MessageBoxTest, WrapsToHalfTheScreensWidthInTheMiddleOfTheScreen)
{
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"words", Repeated("Connection refused. ", 40)},
        {"one long word", Repeated("x", 400)},
        {"Chinese", Repeated("无法连接到服务器", 30)},
    };
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SeenBox seen = ShowAndPress(c.text, VK_RETURN);
        ASSERT_TRUE(seen.found);
        EXPECT_LE(seen.textArea.right - seen.textArea.left, screenWidth / 2);
        EXPECT_GE(seen.lines(), 2);
        // Left plus right is twice the box's centre, so a centred box sums to the screen's width.
        // The 1 allows for rounding: a box 301 wide on a screen of 1024 sits at 361 to 662, which
        // sums to 1023.
        EXPECT_NEAR(seen.frame.left + seen.frame.right, screenWidth, 1);
        EXPECT_NEAR(seen.frame.top + seen.frame.bottom, screenHeight, 1);
    }
}

TEST_F(MessageBoxTest, IsModalToTheFormWhileTheFormShows)
{
    TForm form;
    form.SetOuterBounds({100, 100, 300, 200});
    const HWND window = Win32Kit::FormWindow(form);
    ShowWindow(window, SW_SHOWNORMAL);
    const SeenBox seen = ShowAndPress("Over the form", VK_RETURN);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, window);
    EXPECT_FALSE(seen.ownerEnabled);
    // ownerEnabled was taken while the box was up; this asks the live window after ShowMessage has
    // returned.
    EXPECT_TRUE(IsWindowEnabled(window));
}

// The names of the functions this program imports from the system, which
// the kit's code, linked into it, calls.
std::vector<std::string> ImportedNames()
{
    // A module handle is the address the program is loaded at, and the offsets in its headers and
    // import tables count from there.
    const auto *base = reinterpret_cast<const BYTE *>(GetModuleHandleW(nullptr));
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    for (auto *library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        // Library names go into the same list as function names, which lets the sound test look
        // for winmm.dll there too.
        names.emplace_back(reinterpret_cast<const char *>(base + library->Name));
        // OriginalFirstThunk still leads to the names at run time, while the loader overwrites the
        // FirstThunk table with the functions' addresses.
        for (auto *entry =
                 reinterpret_cast<const IMAGE_THUNK_DATA *>(base + library->OriginalFirstThunk);
             entry->u1.AddressOfData != 0; ++entry) {
            // An import by ordinal carries no name, so its data must not be read as an offset to
            // one.
            if (IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal)) continue;
            names.emplace_back(
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + entry->u1.AddressOfData)
                    ->Name);
        }
    }
    return names;
}

// The system's message box plays a sound as it opens; the kit's box must
// not use it, nor any function that plays a sound.
TEST(MessageBoxSound, TheKitCallsNoSystemFunctionThatPlaysASound)
{
    const std::vector<std::string> names = ImportedNames();
    const auto imports = [&](const char *name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Guards the checks below: if the import list came out empty or the box's code were not linked
    // in, finding no sound function would prove nothing.
    ASSERT_TRUE(imports("DialogBoxIndirectParamW")) << "the box's own route is not linked in";
    for (const char *sounding :
         {"MessageBeep", "Beep", "PlaySoundA", "PlaySoundW", "sndPlaySoundA", "sndPlaySoundW",
          "MessageBoxA", "MessageBoxW", "MessageBoxExA", "MessageBoxExW", "MessageBoxIndirectA",
          "MessageBoxIndirectW", "MessageBoxTimeoutA", "MessageBoxTimeoutW"}) {
        EXPECT_FALSE(imports(sounding)) << sounding;
    }
    // Compared without regard to case, since the spelling of a library's name in the import table
    // may vary.
    for (const std::string &name : names) EXPECT_NE(_stricmp(name.c_str(), "winmm.dll"), 0);
}

}  // namespace
