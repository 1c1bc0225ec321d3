// Line reads from the input buffer: lines of 16 B, 1 KiB and 16 KiB (CR LF
// included) arriving in receives of 32 KiB.
//
// BM_ReadLn runs the component's real ReadLn over a socket layer that serves
// receives from memory (memfeedsocketapi.cpp), so it pays for what the
// component does: copying each receive into its buffer, finding the LF and
// copying the line out into the string it returns. BM_MemchrBaseline only
// finds the LFs in the same 32 KiB block with memchr and copies each line's
// bytes into one reused string; it does no receive copy and no allocation.
// Goal: ReadLn at least half the baseline's bytes/second.
// Two variants show where the difference goes: BM_MemchrBaselineReceiveCopy
// first copies the block into a buffer as a receive does, and
// BM_MemchrBaselineNewString returns each line in a string of its own, as
// ReadLn must.

#include "idtcpclient.h"
#include "memfeedsocketapi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kReceive = 32768;

// A block of kReceive bytes of lines of lineSize bytes each, CR LF included.
std::string MakeBlock(std::size_t lineSize)
{
    std::string block;
    while (block.size() < kReceive) block += std::string(lineSize - 2, 'x') + "\r\n";
    return block;
}

void BM_ReadLn(benchmark::State &state)
{
    const auto lineSize = static_cast<std::size_t>(state.range(0));
    const std::string block = MakeBlock(lineSize);
    SetMemFeed(block.data(), block.size());
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Connect();
    const std::size_t linesPerBlock = kReceive / lineSize;
    for (auto _ : state) {
        for (std::size_t i = 0; i < linesPerBlock; ++i) {
            std::string line = client.ReadLn();
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReceive));
    state.counters["receives/block"] = benchmark::Counter(
        static_cast<double>(client.ReceiveCount()) / static_cast<double>(state.iterations()));
}

// Finds the lines of block with memchr; with receiveCopy the block is first
// copied into a buffer, with newString each line gets a string of its own.
template <bool receiveCopy, bool newString>
void MemchrLines(benchmark::State &state)
{
    const auto lineSize = static_cast<std::size_t>(state.range(0));
    const std::string block = MakeBlock(lineSize);
    std::string buffer(block.size(), '\0');
    std::string reused;
    for (auto _ : state) {
        const char *p = block.data();
        if constexpr (receiveCopy) {
            std::memcpy(buffer.data(), block.data(), block.size());
            p = buffer.data();
        }
        const char *end = p + block.size();
        while (p < end) {
            const auto *lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
            std::size_t length = lf - p;
            if (length > 0 && p[length - 1] == '\r') --length;
            if constexpr (newString) {
                std::string line(p, length);
                benchmark::DoNotOptimize(line.data());
            } else {
                reused.assign(p, length);
                benchmark::DoNotOptimize(reused.data());
            }
            p = lf + 1;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReceive));
}

void BM_MemchrBaseline(benchmark::State &state) { MemchrLines<false, false>(state); }
void BM_MemchrBaselineReceiveCopy(benchmark::State &state) { MemchrLines<true, false>(state); }
void BM_MemchrBaselineNewString(benchmark::State &state) { MemchrLines<false, true>(state); }

}  // namespace

BENCHMARK(BM_ReadLn)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MemchrBaseline)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MemchrBaselineReceiveCopy)->Arg(16)->Arg(1024)->Arg(16384);
BENCHMARK(BM_MemchrBaselineNewString)->Arg(16)->Arg(1024)->Arg(16384);

BENCHMARK_MAIN();
