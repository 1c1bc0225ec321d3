// Request and answer round trips over loopback against a responder thread:
// the component's WriteLn + ReadLn (and WriteLn + ReadInteger) beside plain
// send and recv calls doing the same exchange on the same kind of socket.
//
// The responder uses read() and write(), the clients send() and recv(), so
// `strace -c -f` on this program tells the client's system calls apart from
// the responder's. Every benchmark runs a fixed number of exchanges, so the
// counts divide evenly: see kExchanges.
//
// The component runs as the window runs it, with a wait hook, so its sends
// and receives are sliced. Every case is repeated, the repetitions of all
// cases interleaved at random, on one CPU; the end shows the component's
// time over the baseline's, repetition by repetition.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "completedrun.h"
#include "idtcpclient.h"
#include "loopback.h"
#include "responder.h"

namespace {

constexpr int kExchanges = 20000;
const std::string kRequest = "Date";
const std::string kLineAnswer = "2026-12-15 10:20:30\r\n";
const std::string kIntegerAnswer("\x00\x12\xD6\x87", 4);

template <bool Integer>
void BM_Component(benchmark::State &state)
{
    Responder responder(Integer ? kIntegerAnswer : kLineAnswer);
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = responder.port();
    client.OnWaiting = [] { return true; };
    client.Connect();
    for (auto _ : state) {
        client.WriteLn(kRequest);
        if constexpr (Integer) {
            benchmark::DoNotOptimize(client.ReadInteger());
        } else {
            std::string answer = client.ReadLn();
            benchmark::DoNotOptimize(answer.data());
        }
    }
    state.counters["receives/exchange"] = benchmark::Counter(
        static_cast<double>(client.ReceiveCount()) / static_cast<double>(state.iterations()));
    client.Disconnect();
}

// The same exchange with no component: one send of the request line, then
// receives until the answer is complete.
template <bool Integer>
void BM_Baseline(benchmark::State &state)
{
    Responder responder(Integer ? kIntegerAnswer : kLineAnswer);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (!TestSockets::Connect(fd, responder.port())) {
        state.SkipWithError("connect failed");
        ::close(fd);
        return;
    }
    const std::string request = kRequest + "\r\n";
    char buf[256];
    std::uint64_t receives = 0;
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::size_t have = 0;
        for (;;) {
            const ssize_t n = ::recv(fd, buf + have, sizeof buf - have, 0);
            ++receives;
            if (n <= 0) {
                state.SkipWithError("connection lost");
                break;
            }
            have += static_cast<std::size_t>(n);
            if (Integer ? have >= 4 : std::memchr(buf, '\n', have) != nullptr) break;
        }
        benchmark::DoNotOptimize(buf);
    }
    state.counters["receives/exchange"] =
        benchmark::Counter(static_cast<double>(receives) / static_cast<double>(state.iterations()));
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace

constexpr int kRepetitions = 15;

BENCHMARK(BM_Component<false>)
    ->Name("WriteLn+ReadLn")
    ->Iterations(kExchanges)
    ->Repetitions(kRepetitions)
    ->UseRealTime();
BENCHMARK(BM_Baseline<false>)
    ->Name("Baseline send+recv line")
    ->Iterations(kExchanges)
    ->Repetitions(kRepetitions)
    ->UseRealTime();
BENCHMARK(BM_Component<true>)
    ->Name("WriteLn+ReadInteger")
    ->Iterations(kExchanges)
    ->Repetitions(kRepetitions)
    ->UseRealTime();
BENCHMARK(BM_Baseline<true>)
    ->Name("Baseline send+recv integer")
    ->Iterations(kExchanges)
    ->Repetitions(kRepetitions)
    ->UseRealTime();

namespace {

// Keeps each repetition's time per exchange, by case, in the order run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!IsCompletedRepetition(run)) continue;
            times[run.run_name.function_name + " real"].push_back(run.GetAdjustedRealTime());
            times[run.run_name.function_name + " CPU"].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

// Repetition i of the component over repetition i of the baseline, in real
// and in CPU time.
void PrintRatios(const RatioReporter &reporter, const std::string &component,
                 const std::string &baseline)
{
    for (const char *clock : {" real", " CPU"}) {
        const auto c = reporter.times.find(component + clock);
        const auto b = reporter.times.find(baseline + clock);
        if (c == reporter.times.end() || b == reporter.times.end()) continue;
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(c->second.size(), b->second.size()); ++i)
            ratios.push_back(c->second[i] / b->second[i]);
        if (ratios.empty()) continue;
        const double ofMedians = median(c->second) / median(b->second);
        std::sort(ratios.begin(), ratios.end());
        const std::size_t n = ratios.size();
        std::printf(
            "%-19s%-5s / baseline: of medians %.3f; by repetition median %.3f, "
            "quartiles %.3f..%.3f, range %.3f..%.3f\n",
            component.c_str(), clock, ofMedians, ratios[n / 2], ratios[n / 4], ratios[n * 3 / 4],
            ratios.front(), ratios.back());
    }
}

// Both ends of every exchange on one CPU, the first this process may use:
// a responder thread placed on another CPU swings the figures widely.
void PinToOneCpu()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) std::printf("pinned to CPU %d\n", cpu);
        return;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    PinToOneCpu();
    // Repetitions of all cases interleaved, unless the command line says
    // otherwise. The ratios need every repetition, so show them all.
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, "WriteLn+ReadLn", "Baseline send+recv line");
    PrintRatios(reporter, "WriteLn+ReadInteger", "Baseline send+recv integer");
    benchmark::Shutdown();
    return 0;
}
