/*
 * Feeds a table of Windows paths to ApplicationTitleFromPath and compares each title, covering
 * both slash kinds, a network share and a non-ASCII capital.
 */
#include <gtest/gtest.h>

#include <string>

#include "apptitle_win32.h"

namespace {

TEST(ApplicationTitle, FileNameCutAtItsFirstDotRestInLowerCase)
{
    // The first letter keeps its case, so my stays my; dots in directories do not cut, so
    // dir.with.dots\NoDot gives Nodot.
    const struct {
        const wchar_t *path;
        const wchar_t *title;
    } cases[] = {
        {L"C:\\Tools\\PROBE.EXE", L"Probe"},
        {L"my.tool.exe", L"my"},
        {L"C:/Program Files/tcpclient/tcpclient.exe", L"tcpclient"},
        {L"D:\\x.exe", L"x"},
        {L"\\\\server\\share\\ÄRGER.EXE", L"Ärger"},
        {L"C:\\dir.with.dots\\NoDot", L"Nodot"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title);
    }
}

}  // namespace
