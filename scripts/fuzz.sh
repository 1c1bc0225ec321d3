#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) and runs each one for
# a fixed time, FUZZ_SECONDS (30 by default). A crash or a failed property
# fails the script and prints the input that shows it.
#
# Each target starts from its seeds in tests/fuzz/corpus/<name> and keeps what
# it finds in build/fuzz/corpus/<name>, so later runs go on from there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${FUZZ_PACKAGES[@]}"

seconds=${FUZZ_SECONDS:-30}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

failed=()
for fuzzer in "$build"/tests/fuzz/*_fuzz; do
    name=$(basename "$fuzzer" _fuzz)
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name/"
    rm -rf "$artifacts"
    mkdir -p "$corpus" "$artifacts"
    dict=()
    [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
    echo "== $name: ${seconds}s"
    # libFuzzer stops itself after max_total_time; timeout is the backstop.
    if timeout --kill-after=10 $((seconds + 60)) "$fuzzer" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" "tests/fuzz/corpus/$name" \
        >"$build/$name.log" 2>&1; then
        grep -E '^(#[0-9]+.*DONE|Done|stat::average_exec_per_sec)' \
            "$build/$name.log" || true
    else
        failed+=("$name")
        tail -n 60 "$build/$name.log"
        for reproducer in "$artifacts"*; do
            [ -f "$reproducer" ] || continue
            echo "-- reproducer $reproducer:"
            od -A x -t x1z -v "$reproducer" | head -n 40
            echo "-- replay: $fuzzer $reproducer"
        done
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi
echo "fuzzing passed"
