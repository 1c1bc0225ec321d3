#include "waitstate.h"

bool WaitState::KeepWaiting()
{
    if (!waited_) toolkit_.ShowWaitCursor();
    waited_ = true;
    if (!endRequested_) toolkit_.HandleEventsDroppingInput();
    if (!endRequested_) return true;
    toolkit_.QuitEventLoop();
    return false;
}

void WaitState::RequestEnd()
{
    endRequested_ = true;
    toolkit_.QuitEventLoop();
}

void WaitState::AfterHandler()
{
    if (!waited_) return;
    // Still the wait while its last input is dropped: the pointer keeps
    // showing it until the handler is quite done.
    if (!endRequested_) toolkit_.HandleEventsDroppingInput();
    waited_ = false;
    toolkit_.RestoreCursor();
}
