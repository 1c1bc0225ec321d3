// The wait while a handler's network call blocks. The TCP client calls
// KeepWaiting every slice of a wait; it handles what the message queue
// holds, so the window paints, moves, resizes and can be closed, while the
// input meant for the window's controls is thrown away, so nothing the user
// did meanwhile runs once the exchange is over. The exit button takes its
// own input, so its click can end the wait. The mouse pointer shows the wait
// from the first slice until the handler has returned.

#include "win32kit.h"
#include "win32native.h"

namespace {

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// Input for the window or one of its controls, other than the exit button's
// and Alt+F4, which closes the window.
bool IsDroppedInput(const TForm::Native &form, const MSG &msg)
{
    if (!IsInput(msg.message)) return false;
    if (msg.hwnd != form.window && !IsChild(form.window, msg.hwnd)) return false;
    if (form.exitButton != nullptr && msg.hwnd == form.exitButton->native().window) return false;
    return !(msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4);
}

void HandleMessagesDroppingInput(TForm::Native &form)
{
    MSG msg;
    while (!form.endRequested && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program is to end: the quit goes back for the event loop,
            // which ends once the handler has unwound.
            form.endRequested = true;
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (IsDroppedInput(form, msg)) continue;
        Win32Kit::HandleMessage(msg);
    }
}

}  // namespace

void TForm::SetWaitExitButton(TButton &exitButton) { native_->exitButton = &exitButton; }

bool TForm::KeepWaiting()
{
    if (!native_->waited) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    native_->waited = true;
    HandleMessagesDroppingInput(*native_);
    return !native_->endRequested;
}

void TForm::RequestEnd()
{
    if (!native_->endRequested) PostQuitMessage(0);
    native_->endRequested = true;
}

void TForm::AfterHandler()
{
    if (!native_->waited) return;
    HandleMessagesDroppingInput(*native_);
    native_->waited = false;
    // A move of the pointer to where it is makes the window under it set its
    // own shape again.
    POINT pointer{};
    if (GetCursorPos(&pointer)) SetCursorPos(pointer.x, pointer.y);
}
