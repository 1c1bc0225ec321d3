/*
 * Makes the title from a wide-character path, cutting folder and extension before lower-casing in
 * place.
 */
#include "apptitle_win32.h"

#include <windows.h>

std::wstring FileNameOf(const std::wstring &programPath)
{
    const auto slash = programPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? programPath : programPath.substr(slash + 1);
}

std::wstring ApplicationTitleFromPath(const std::wstring &programPath)
{
    const std::wstring fileName = FileNameOf(programPath);
    std::wstring title = fileName.substr(0, fileName.find(L'.'));
    // The size check also protects the subtraction, which would wrap for an empty title.
    if (title.size() > 1) CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
    return title;
}
