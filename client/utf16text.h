#pragma once

// UTF-8 and UTF-16, for the host name: the window hands the component its
// text in UTF-8, and the name lookup reads it in UTF-16, as the wide lookup
// of Windows takes it. A byte sequence that is not UTF-8 and a lone
// surrogate each become U+FFFD.

#include <string>
#include <string_view>

std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

// The character of UTF-8 at text[at]: its code point in c and its length in
// bytes; 0 where the bytes there are no well-formed character (cut short,
// too long for its value, a surrogate, beyond U+10FFFF). The shells' lower
// case reads the program's name with it too.
std::size_t DecodeUtf8At(std::string_view text, std::size_t at, char32_t &c);
// Appends the UTF-8 of a code point.
void AppendUtf8(std::string &out, char32_t c);
