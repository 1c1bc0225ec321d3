#pragma once

#include <string>

// The application title from the program file's path: the file name without
// its folder, cut at its first ".", every character after the first in lower
// case. "C:\Tools\PROBE.EXE" gives "Probe"; "my.tool.exe" gives "my".
std::wstring ApplicationTitleFromPath(const std::wstring &programPath);

// The program file's name without its folder: "tcpclient.exe".
std::wstring FileNameOf(const std::wstring &programPath);
