// The program's entry on Windows. The program takes no command line; the
// show request it was started with decides how its window first shows.

#include <windows.h>

#include "tapplication_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand)
{
    TApplication Application;
    if (!Application.CreateForm()) return 1;
    return Application.Run(showCommand);
}
