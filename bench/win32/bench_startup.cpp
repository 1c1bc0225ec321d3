// Start-up of two Windows programs measured from outside, as a user sees it:
// the time from CreateProcess until the program's top-level window with the
// window's caption is visible, and the peak working set the process reached
// by the time it idles with that window up (PeakWorkingSetSize). The runs
// come in pairs, one of each program, and the order within a pair
// alternates, so that both see the same machine. The figures are each
// program's median and the first program's ratio to the second, pair by
// pair: median, quartiles and range.
//
// Usage: bench_startup_win32 PROGRAM BASELINE [PAIRS]
// (scripts/bench-windows.sh runs it under Wine.)

#include <windows.h>
// clang-format off
#include <psapi.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kCaption[] = L"基于tcp的简单客户/服务器程序－客户端";
// The bound of every wait for a program.
constexpr DWORD kWaitLimitMs = 20000;

struct Run {
    double visibleMs = 0;
    double peakMiB = 0;
};

// The process's visible top-level window with the caption; null when there
// is none. The system looks the caption up itself: the driver asks it every
// millisecond, and asking about each window in turn (EnumWindows) would slow
// the system down for the program it measures.
HWND VisibleWindowOf(DWORD processId)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, kCaption); window != nullptr;
         window = FindWindowExW(nullptr, window, nullptr, kCaption)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

// The process's visible window with the caption, looked for every
// millisecond; null when none showed within the wait limit.
HWND WaitForVisibleWindow(const PROCESS_INFORMATION &process)
{
    const ULONGLONG deadline = GetTickCount64() + kWaitLimitMs;
    while (GetTickCount64() < deadline) {
        if (const HWND window = VisibleWindowOf(process.dwProcessId)) return window;
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

double Milliseconds(const LARGE_INTEGER &from, const LARGE_INTEGER &to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Closes the window as its close box does and waits for the end; a program
// that does not end is ended.
void Close(const PROCESS_INFORMATION &process, HWND window)
{
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, kWaitLimitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, kWaitLimitMs);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool RunOnce(const wchar_t *program, Run &run)
{
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fwprintf(stderr, L"%ls: CreateProcess failed with error %lu\n", program,
                      GetLastError());
        return false;
    }
    const HWND window = WaitForVisibleWindow(process);
    LARGE_INTEGER visible;
    QueryPerformanceCounter(&visible);
    run.visibleMs = Milliseconds(start, visible);
    if (window != nullptr) {
        // The end of start-up: the program waits for input with its window up.
        WaitForInputIdle(process.hProcess, kWaitLimitMs);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
        run.peakMiB = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
    }
    Close(process, window);
    if (window == nullptr) std::fwprintf(stderr, L"%ls showed no window\n", program);
    return window != nullptr && run.peakMiB > 0;
}

// The value at a fraction of the way through sorted values, between the
// two nearest.
double Quantile(const std::vector<double> &sorted, double fraction)
{
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double weight = position - static_cast<double>(below);
    return sorted[below] * (1 - weight) + sorted[above] * weight;
}

void PrintSpread(const char *what, std::vector<double> values, const char *unit)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-17s median %8.3f %s  quartiles %.3f-%.3f  range %.3f-%.3f\n", what,
                Quantile(values, 0.5), unit, Quantile(values, 0.25), Quantile(values, 0.75),
                values.front(), values.back());
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: %ls PROGRAM BASELINE [PAIRS]\n", argv[0]);
        return 2;
    }
    const int pairs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 30;
    const wchar_t *programs[2] = {argv[1], argv[2]};
    // One run of each first, not counted: the first start of a program
    // reads its files from disk and brings up the session's desktop.
    for (const wchar_t *program : programs) {
        Run warmUp;
        if (!RunOnce(program, warmUp)) return 1;
    }
    std::vector<Run> runs[2];
    for (int pair = 0; pair < pairs; ++pair) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (pair + turn) % 2;
            Run run;
            if (!RunOnce(programs[which], run)) return 1;
            runs[which].push_back(run);
        }
    }
    std::vector<double> time[2];
    std::vector<double> memory[2];
    for (int which = 0; which < 2; ++which) {
        for (const Run &run : runs[which]) {
            time[which].push_back(run.visibleMs);
            memory[which].push_back(run.peakMiB);
        }
        std::printf("%ls (%d runs)\n", programs[which], pairs);
        PrintSpread("time to visible", time[which], "ms");
        PrintSpread("peak working set", memory[which], "MiB");
    }
    std::vector<double> timeRatio;
    std::vector<double> memoryRatio;
    for (int pair = 0; pair < pairs; ++pair) {
        timeRatio.push_back(time[0][pair] / time[1][pair]);
        memoryRatio.push_back(memory[0][pair] / memory[1][pair]);
    }
    std::printf("first to second, pair by pair (%d pairs)\n", pairs);
    PrintSpread("time to visible", timeRatio, "x");
    PrintSpread("peak working set", memoryRatio, "x");
    return 0;
}
