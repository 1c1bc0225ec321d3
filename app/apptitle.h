#pragma once

#include <string>
#include <string_view>

// The names the shells take from the program file's path, given in UTF-8.
// Both "/" and "\" end a folder, on every platform.

// The program file's name without its folder: "tcpclient.exe".
std::string FileNameOf(std::string_view programPath);

// The application title: the file name, cut at its first ".", every
// character after the first in lower case (LowerCaseUtf8). "C:\Tools\PROBE.EXE"
// gives "Probe"; "my.tool.exe" gives "my".
std::string ApplicationTitleFromPath(std::string_view programPath);
