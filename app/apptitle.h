#pragma once

#include <QString>

// The application title from the program file's path: the file name without
// its folder, cut at its first ".", every character after the first in lower
// case. "C:/Tools/PROBE.EXE" gives "Probe"; "my.tool.exe" gives "my".
QString ApplicationTitleFromPath(const QString &programPath);
