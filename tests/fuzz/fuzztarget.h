#pragma once

// What every fuzz target provides and uses. A target is one source file with
// LLVMFuzzerTestOneInput and FuzzSeeds; it builds either against libFuzzer
// (the fuzz build) or against replaymain.cpp, which runs the seed corpus as a
// regression test in the normal build.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// A few hand-picked inputs that reach the target's main paths; written out by
// `<target>_replay --write-seeds DIR` to make the corpus kept in the tree.
std::vector<std::string> FuzzSeeds();

[[noreturn]] inline void FuzzCheckFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

// A property of the code under test. abort() makes libFuzzer keep the input as
// a crash reproducer and makes a replay fail.
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : FuzzCheckFailed(#condition, __FILE__, __LINE__))
