// The wait while a handler's network call blocks, over the system's message
// queue: each slice handles what the queue holds, so the window paints,
// moves, resizes and can be closed, while the input meant for the window's
// controls is thrown away, so nothing the user did meanwhile runs once the
// exchange is over. The exit button takes its own input, so its click can
// end the wait. When the slices run and what they do is the shared rule's
// (ui/waitstate.h).

#include "win32kit.h"
#include "win32native.h"

namespace {

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

// Input for the window or one of its controls, other than the exit button's
// and Alt+F4, which closes the window.
bool Win32Wait::IsDroppedInput(const MSG &msg) const
{
    if (!IsInput(msg.message)) return false;
    if (msg.hwnd != form_.window && !IsChild(form_.window, msg.hwnd)) return false;
    if (exitButton != nullptr && msg.hwnd == Win32Kit::ControlWindow(*exitButton)) return false;
    return !(msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4);
}

void Win32Wait::HandleEventsDroppingInput()
{
    MSG msg;
    while (!state.EndRequested() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program is to end: the quit goes back at once for the
            // event loop, which ends once the handler has unwound.
            PostQuitMessage(static_cast<int>(msg.wParam));
            quitPosted_ = true;
            state.NoteEndRequested();
            return;
        }
        if (IsDroppedInput(msg)) continue;
        Win32Kit::HandleMessage(msg);
    }
}

void Win32Wait::ShowWaitCursor() { SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }

void Win32Wait::RestoreCursor()
{
    // A move of the pointer to where it is makes the window under it set its
    // own shape again.
    POINT pointer{};
    if (GetCursorPos(&pointer)) SetCursorPos(pointer.x, pointer.y);
}

void Win32Wait::QuitEventLoop()
{
    if (quitPosted_) return;
    quitPosted_ = true;
    PostQuitMessage(0);
}

void TForm::SetWaitExitButton(TButton &exitButton) { native_->wait.exitButton = &exitButton; }

bool TForm::KeepWaiting() { return native_->wait.state.KeepWaiting(); }

void TForm::RequestEnd() { native_->wait.state.RequestEnd(); }

void TForm::AfterHandler() { native_->wait.state.AfterHandler(); }
