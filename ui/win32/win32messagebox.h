#pragma once

#include <windows.h>

#include <string_view>

namespace Win32Kit {

// The message box in which the window shows a failure: a dialog of the
// kit's own, modal to owner, captioned caption, with no icon; the text as it
// is (a CR LF starts a new line) wrapped to at most half the screen's
// width, in the system's message box font; one "OK" button that Enter and
// Escape both press; in the middle of the screen. Unlike the system's
// message box it plays no sound. Returns when the box has been closed.
void ShowQuietBox(HWND owner, std::wstring_view text, std::wstring_view caption);

}  // namespace Win32Kit
