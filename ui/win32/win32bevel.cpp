// The bevel: a half-sunken edge, the shadow's colour along the top and left,
// the highlight's along the bottom and right. The system puts a new child
// window at the bottom of the window order, so the bevel lies under the
// controls made before it, and it draws around those above it, never over
// them (WS_CLIPSIBLINGS).

#include "win32native.h"

TBevel::TBevel(TForm &owner, const TRect &bounds, bool enabled)
    : TControl(Win32Kit::NewControl(owner, L"STATIC", SS_SUNKEN | WS_CLIPSIBLINGS, 0, {}, bounds,
                                    enabled))
{
}
