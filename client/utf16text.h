#pragma once

// UTF-8 and UTF-16, for the host name: the window hands the component its
// text in UTF-8, and the name lookup reads it in UTF-16, as the wide lookup
// of Windows takes it. A byte sequence that is not UTF-8 and a lone
// surrogate each become U+FFFD.

#include <string>
#include <string_view>

std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);
