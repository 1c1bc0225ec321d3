// The bevel: a half-sunken edge, the shadow's colour along the top and left,
// the highlight's along the bottom and right. It lies under every other
// control and draws around them, never over them.

#include "win32native.h"

TBevel::TBevel(TForm &owner, const TRect &bounds)
    : TControl(Win32Kit::NewControl(owner, L"STATIC", SS_SUNKEN | WS_CLIPSIBLINGS, 0, {}, bounds))
{
    SetWindowPos(native().window, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
