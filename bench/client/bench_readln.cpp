// Line reads from the input buffer: lines of 16 B, 1 KiB and 16 KiB (CR LF
// included) arriving in receives of 32 KiB.
//
// The goal: the reader's view read at least half as fast as the baseline,
// which finds the LFs of the same 32 KiB block with memchr and copies each
// line's bytes into one reused string (no allocation). The reader's round
// pays for what a receive does too: copying the block into its free space.
// For comparison, two more rounds read each line into a new std::string
// (what ReadLn returns to the window) and run the component's ReadLnView over
// the in-memory socket layer.
//
// The cases are measured in turns with the baseline, round after round,
// pinned to one CPU; each figure is a ratio to the baseline measured in the
// same round, given as the median with the lowest and highest of the rounds.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fakesocketapi.h"
#include "idtcpclient.h"
#include "inputreader.h"

namespace {

constexpr std::size_t kReceive = 32768;
constexpr std::size_t kLimit = 16384;
constexpr int kBlocksPerRun = 1024;  // 32 MiB a run
constexpr int kRounds = 21;
constexpr int kRunsPerRound = 5;

// kReceive bytes of lines of lineSize bytes each, CR LF included.
std::string MakeBlock(std::size_t lineSize)
{
    std::string block;
    while (block.size() < kReceive) block += std::string(lineSize - 2, 'x') + "\r\n";
    return block;
}

void Baseline(const std::string &block)
{
    static std::string reused;
    for (int b = 0; b < kBlocksPerRun; ++b) {
        const char *p = block.data();
        const char *end = p + block.size();
        while (p < end) {
            const auto *lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
            std::size_t length = lf - p;
            if (length > 0 && p[length - 1] == '\r') --length;
            reused.assign(p, length);
            benchmark::DoNotOptimize(reused.data());
            p = lf + 1;
        }
    }
}

void ReceiveInto(InputReader &reader, const std::string &block)
{
    const std::span<char> space = reader.Prepare(block.size());
    std::memcpy(space.data(), block.data(), block.size());
    reader.Commit(block.size());
}

void ReaderView(const std::string &block)
{
    static InputReader reader;
    for (int b = 0; b < kBlocksPerRun; ++b) {
        ReceiveInto(reader, block);
        while (const auto line = reader.ReadLine(kLimit)) benchmark::DoNotOptimize(line->data());
    }
}

void ReaderString(const std::string &block)
{
    static InputReader reader;
    for (int b = 0; b < kBlocksPerRun; ++b) {
        ReceiveInto(reader, block);
        while (const auto line = reader.ReadLine(kLimit)) {
            std::string copy(*line);
            benchmark::DoNotOptimize(copy.data());
        }
    }
}

void ComponentView(const std::string &block, std::size_t lineSize)
{
    static TIdTCPClient client;  // connected once, fed for ever
    if (!client.Connected()) {
        client.Host = "127.0.0.1";
        client.Connect();
    }
    FakeSocketApi::FeedForever(block);
    const std::size_t lines = kBlocksPerRun * (kReceive / lineSize);
    for (std::size_t i = 0; i < lines; ++i) benchmark::DoNotOptimize(client.ReadLnView().data());
}

double Seconds(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Case {
    const char *name;
    std::function<void(const std::string &, std::size_t)> run;
    std::vector<double> ratios;  // baseline time / this case's time, one per round
};

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

void PinToOneCpu()
{
    const int cpu = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) {
        std::printf("pinned to CPU %d\n", cpu);
    } else {
        std::printf("could not pin to one CPU; figures are less steady\n");
    }
}

void MeasureLineSize(std::size_t lineSize)
{
    const std::string block = MakeBlock(lineSize);
    std::vector<Case> cases = {
        {"reader view", [](const std::string &b, std::size_t) { ReaderView(b); }, {}},
        {"reader std::string", [](const std::string &b, std::size_t) { ReaderString(b); }, {}},
        {"component ReadLnView", ComponentView, {}},
    };
    std::vector<double> baselineGBs;
    for (int round = 0; round < kRounds; ++round) {
        for (Case &c : cases) {
            // Runs alternate with the baseline's, which goes first every other
            // time; the fastest of each side's runs leaves out the time the
            // CPU spent on other processes.
            double base = 1e9;
            double own = 1e9;
            for (int run = 0; run < kRunsPerRound; ++run) {
                const bool baseFirst = (round + run) % 2 == 0;
                if (baseFirst) base = std::min(base, Seconds([&] { Baseline(block); }));
                own = std::min(own, Seconds([&] { c.run(block, lineSize); }));
                if (!baseFirst) base = std::min(base, Seconds([&] { Baseline(block); }));
            }
            c.ratios.push_back(base / own);
            baselineGBs.push_back(static_cast<double>(kReceive) * kBlocksPerRun / base / 1e9);
        }
    }
    std::printf("%5zu B lines: baseline %.2f GB/s (median)\n", lineSize,
                Percentile(baselineGBs, 0.5));
    for (const Case &c : cases) {
        std::printf("    %-22s %.2f x baseline (min %.2f, max %.2f)\n", c.name,
                    Percentile(c.ratios, 0.5), Percentile(c.ratios, 0.0),
                    Percentile(c.ratios, 1.0));
    }
}

}  // namespace

int main()
{
    PinToOneCpu();
    std::printf(
        "%d rounds of %d runs of %d receives of %zu bytes a case; goal: reader view >= 0.50\n",
        kRounds, kRunsPerRound, kBlocksPerRun, kReceive);
    for (const std::size_t lineSize : {std::size_t{16}, std::size_t{1024}, std::size_t{16384}}) {
        MeasureLineSize(lineSize);
    }
    return 0;
}
