#pragma once

#include <windows.h>

namespace Win32Kit {

// A disabled label drawn engraved, as the Qt kit draws one: its text in the
// light of the 3D face (COLOR_3DHILIGHT, the Qt palette's Light) one pixel
// right and down, and over it in grey (COLOR_GRAYTEXT, the Qt palette's
// disabled text), on the background its parent gives it. The system's
// STATIC draws a disabled text flat grey. Takes the label's WM_PAINT and
// WM_PRINTCLIENT while it is disabled; true when it drew.
bool PaintDisabledLabel(HWND label, UINT message, WPARAM wParam);

}  // namespace Win32Kit
