#pragma once

#include <string>
#include <string_view>

// Conversion between the program's own text (UTF-8) and the server's code
// page 936 (GBK) bytes, through the system's converter (the C library's iconv,
// or the code page functions of Windows).
//
// Neither direction fails or stops early:
// - a character that GBK cannot express is sent as "?", as Windows does for
//   characters missing from a code page;
// - bytes that are not valid GBK are shown as U+FFFD, one per byte.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

// As GbkToUtf8, but each byte that is not valid GBK is handed to
// writeInvalid, which appends what stands for it (a log may want "\xFF").
using InvalidByteWriter = void (*)(std::string &out, unsigned char byte);
std::string GbkToUtf8(std::string_view gbk, InvalidByteWriter writeInvalid);
