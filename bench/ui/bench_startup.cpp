// Start-up of two programs measured from outside, on the display in DISPLAY
// (a private Xvfb: see the usage): the time from starting a program until
// its first top-level window is mapped, and the memory it has settled at
// once it idles (resident set size). The runs alternate between the two
// programs, so that both see the same machine; the figures are medians over
// the rounds with the lowest and highest, and the first program's as a
// ratio to the second's.
//
// Usage: xvfb-run -a -s "-screen 0 1024x768x24" bench_startup PROGRAM BASELINE [ROUNDS]

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double mapMs = 0;
    long rssKiB = 0;
};

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Waits, at most limit, for a MapNotify of a child of the root window.
bool WaitForMap(Display *display, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        poll(&fd, 1, static_cast<int>(std::max<long>(1, left.count())));
    }
    return false;
}

// The resident size once it has stayed the same for half a second, sampled
// every 50 ms, for at most 5 s.
long SettledKiB(pid_t pid)
{
    long last = -1;
    int steady = 0;
    for (int sample = 0; sample < 100 && steady < 10; ++sample) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = ResidentKiB(pid);
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
    return last;
}

bool RunOnce(Display *display, const char *program, Run &run)
{
    XSync(display, True);  // drop what earlier runs left
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0) return false;
    const bool mapped = WaitForMap(display, std::chrono::seconds(20));
    run.mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.rssKiB = mapped ? SettledKiB(pid) : 0;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return mapped;
}

template <typename T>
void PrintSpread(const char *what, std::vector<T> values, const char *unit)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-14s median %8.2f %s  range %.2f-%.2f\n", what,
                static_cast<double>(values[values.size() / 2]), unit,
                static_cast<double>(values.front()), static_cast<double>(values.back()));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM BASELINE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const char *programs[2] = {argv[1], argv[2]};
    std::vector<Run> runs[2];
    for (int round = 0; round < rounds; ++round) {
        // Alternating which goes first, so neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;
            Run run;
            if (!RunOnce(display, programs[which], run)) {
                std::fprintf(stderr, "%s did not map a window\n", programs[which]);
                return 1;
            }
            runs[which].push_back(run);
        }
    }
    for (int which = 0; which < 2; ++which) {
        std::vector<double> map;
        std::vector<double> rss;
        for (const Run &run : runs[which]) {
            map.push_back(run.mapMs);
            rss.push_back(run.rssKiB / 1024.0);
        }
        std::printf("%s (%d runs)\n", programs[which], rounds);
        PrintSpread("time to map", map, "ms");
        PrintSpread("settled RSS", rss, "MiB");
    }
    std::vector<double> mapRatio;
    std::vector<double> rssRatio;
    for (int round = 0; round < rounds; ++round) {
        mapRatio.push_back(runs[0][round].mapMs / runs[1][round].mapMs);
        rssRatio.push_back(double(runs[0][round].rssKiB) / double(runs[1][round].rssKiB));
    }
    std::printf("ratio, round by round\n");
    PrintSpread("time to map", mapRatio, "x");
    PrintSpread("settled RSS", rssRatio, "x");
    XCloseDisplay(display);
    return 0;
}
