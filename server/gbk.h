#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-8 (the server's source texts and its log) and
// code page 936 (GBK), the bytes its clients send and show. Both go through
// the C library's iconv.

// Converts a UTF-8 text to GBK; throws std::runtime_error if the converter
// is missing or a character has no GBK form. Used for the server's own fixed
// texts, so a failure is a fault of the build, found at start-up.
std::string utf8ToGbk(std::string_view utf8);

// Makes client bytes readable in the log: GBK is shown as UTF-8, and bytes
// that are not valid GBK, as well as control characters, as \xNN.
std::string gbkForLog(std::string_view gbk);
