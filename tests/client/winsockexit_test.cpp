// The end of a process that left a thread inside Windows Sockets: it ends
// with its own exit code, at once, instead of crashing in code pulled from
// under the thread or hanging on it.

#include <gtest/gtest.h>
// winsock2.h must come before windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <string>

#include "loopback.h"

namespace {

// The probe lies beside this test program.
std::wstring ProbePath()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"winsockexit_probe.exe";
}

TEST(WinsockExit, AThreadLeftInsideTheLibraryDoesNotSpoilTheEnd)
{
    const LoopbackListener listener = ListenOnLoopback();
    const std::wstring path = ProbePath();
    std::wstring commandLine = L"\"" + path + L"\" " + std::to_wstring(listener.port);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    // The probe's connection, held open and silent until the probe is gone.
    ASSERT_TRUE(TestSockets::WaitReadable(listener.fd, 20000));
    const TestSocket peer = TestSockets::Accept(listener.fd);
    const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    TestSockets::Close(peer);
    TestSockets::Close(listener.fd);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the probe hangs at its end";
    EXPECT_EQ(exitCode, 3u);
}

}  // namespace
