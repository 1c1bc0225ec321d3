#pragma once

#include <benchmark/benchmark.h>

// Whether a reported run is one repetition that ran to its end: not an
// aggregate (mean, median) and not a run stopped by an error or skipped.
// Google Benchmark 1.7 marks a stopped run with error_occurred, 1.8 and
// later with skipped.
template <typename Run>
bool IsCompletedRepetition(const Run &run)
{
    if (run.run_type != Run::RT_Iteration) return false;
    if constexpr (requires { run.skipped; }) {
        return !run.skipped;
    } else {
        return !run.error_occurred;
    }
}
