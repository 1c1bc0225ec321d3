#pragma once

#include <string>
#include <string_view>

#include "gbktext.h"

// The server's texts are written in UTF-8 and sent as code page 936 (GBK)
// with Utf8ToGbk, the same converter the client uses.

// Makes client bytes readable in the log: GBK is shown as UTF-8, and bytes
// that are not valid GBK, as well as control characters, as \xNN.
std::string gbkForLog(std::string_view gbk);
