#pragma once

#include <string>
#include <string_view>

// Conversion between the program's own text (UTF-8) and the server's code
// page 936 (GBK) bytes, through the system's converter (the C library's iconv,
// or the code page functions of Windows).
//
// Each direction's converter is opened once per thread. When the C library
// has no converter for code page 936, every conversion throws Exception
// rather than pass the bytes through unconverted.
//
// Neither direction otherwise fails or stops early:
// - a character that GBK cannot express is sent as "?", as Windows does for
//   characters missing from a code page, and so is each malformed UTF-8
//   sequence (one "?" for each, as Utf8SequenceLength in utf16text.h
//   counts them), with everything after it kept;
// - bytes that are not valid GBK are shown as U+FFFD, one per byte.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

// As GbkToUtf8, but each byte that is not valid GBK is handed to
// writeInvalid, which appends what stands for it (a log may want "\xFF").
using InvalidByteWriter = void (*)(std::string &out, unsigned char byte);
std::string GbkToUtf8(std::string_view gbk, InvalidByteWriter writeInvalid);

// Throws Exception, with a text naming the missing converter, when the C
// library cannot convert code page 936. For a program to call at start, so
// it stops there instead of failing at its first exchange.
void EnsureGbkConverter();
