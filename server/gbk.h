#pragma once

#include <string>
#include <string_view>

#include "gbktext.h"

// The server's texts are written in UTF-8 and sent as code page 936 (GBK)
// with Utf8ToGbk, the same converter the client uses.

// Makes client bytes readable in the log: GBK is shown as UTF-8, and bytes
// that are not valid GBK, as well as control characters, as \xNN.
std::string gbkForLog(std::string_view gbk);

// The log line of a client's command: the peer, then the line's first 200
// bytes as gbkForLog shows them, in quotes, with "..." when more followed.
std::string commandLogLine(std::string_view peer, std::string_view line);
