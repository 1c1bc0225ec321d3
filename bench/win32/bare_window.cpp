// A bare Windows-API window for start-up comparisons: it does before it
// shows what the design asks of the program and nothing else. It loads
// WS2_32.DLL and starts Windows Sockets 2.2, as the program's first
// connection component does; it carries the program's manifest (its
// resource file), and it creates the window's 14 system controls with their
// texts, places and fonts (SimSun at 11 pixels, the two bold labels), the
// combo box's five items. The start-up benchmark measures the real program
// against it.

#include <winsock2.h>
// clang-format off
#include <windows.h>
// clang-format on

namespace {

constexpr wchar_t kCaption[] = L"基于tcp的简单客户/服务器程序－客户端";

// Windows Sockets loaded and started the way the program's socket layer does.
void StartWinsock()
{
    const HMODULE winsock = LoadLibraryW(L"WS2_32.DLL");
    if (winsock == nullptr) return;
    using Startup = int(WINAPI *)(WORD, WSADATA *);
    const auto startup =
        reinterpret_cast<Startup>(reinterpret_cast<void *>(GetProcAddress(winsock, "WSAStartup")));
    WSADATA data{};
    if (startup != nullptr) startup(MAKEWORD(2, 2), &data);
}

HFONT Font(int height, bool bold)
{
    LOGFONTW design{};
    design.lfHeight = -height;
    design.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    design.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(design.lfFaceName, L"SimSun", LF_FACESIZE);
    return CreateFontIndirectW(&design);
}

struct Control {
    const wchar_t *windowClass;
    const wchar_t *text;
    DWORD style;
    DWORD exStyle;
    RECT place;      // left, top, width, height
    int boldHeight;  // 0: the window's font
};

// The window's controls in its creation order.
constexpr Control kControls[] = {
    {L"STATIC", L"客户端", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, {140, 8, 77, 16}, 13},
    {L"STATIC", L"主机", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, {9, 45, 24, 13}, 0},
    {L"STATIC", L"端口", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, {165, 45, 24, 13}, 0},
    {L"STATIC", L"", SS_SUNKEN | WS_CLIPSIBLINGS, 0, {6, 37, 233, 61}, 0},
    {L"STATIC",
     L"可选命令：",
     SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_DISABLED,
     0,
     {9, 136, 60, 13},
     0},
    {L"STATIC", L"与服务器通信", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, {8, 108, 105, 13}, 11},
    {L"EDIT", L"127.0.0.1", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, {38, 41, 121, 21}, 0},
    {L"EDIT", L"9099", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, {194, 41, 41, 21}, 0},
    {L"BUTTON", L"连接", BS_PUSHBUTTON | WS_TABSTOP, 0, {82, 69, 75, 25}, 0},
    {L"BUTTON", L"断开", BS_PUSHBUTTON | WS_TABSTOP, 0, {160, 69, 75, 25}, 0},
    {L"COMBOBOX",
     L"",
     CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_DISABLED,
     0,
     {9, 152, 145, 21},
     0},
    {L"LISTBOX",
     L"",
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_DISABLED,
     WS_EX_CLIENTEDGE,
     {8, 192, 405, 129},
     0},
    {L"BUTTON", L"退出", BS_PUSHBUTTON | WS_TABSTOP, 0, {338, 328, 75, 25}, 0},
    {L"BUTTON", L"发送命令", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 0, {157, 150, 84, 25}, 0},
};

constexpr const wchar_t *kCommands[] = {L"Date", L"Time", L"TickCount",
                                        L"Doh! an unknown Command...", L"Quit"};

void CreateControls(HWND window, HINSTANCE instance)
{
    const HFONT font = Font(11, false);
    for (const Control &control : kControls) {
        const HWND child = CreateWindowExW(
            control.exStyle, control.windowClass, control.text,
            WS_CHILD | WS_VISIBLE | control.style, control.place.left, control.place.top,
            control.place.right, control.place.bottom, window, nullptr, instance, nullptr);
        const HFONT own = control.boldHeight > 0 ? Font(control.boldHeight, true) : font;
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
        if (lstrcmpW(control.windowClass, L"COMBOBOX") != 0) continue;
        for (const wchar_t *command : kCommands)
            SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(command));
        SendMessageW(child, CB_SETCURSEL, 0, 0);
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    StartWinsock();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, kCaption, WS_OVERLAPPEDWINDOW,
                                        194, 111, 430, 396, nullptr, nullptr, instance, nullptr);
    CreateControls(window, instance);
    ShowWindow(window, showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
