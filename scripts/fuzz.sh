#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, libFuzzer, ASan, UBSan) and
# runs each one for a fixed time, FUZZ_SECONDS (30 by default), as many at
# once as there are cores. A crash or a failed property fails the script and
# prints the input that shows it.
#
# Each target starts from its seeds in tests/fuzz/corpus/<name>, which it
# only reads, and keeps what it finds in build/fuzz/corpus/<name>, so later
# runs go on from there; the source tree never changes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${FUZZ_PACKAGES[@]}"

seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Runs one target; its output goes to build/fuzz/<name>.log.
fuzz_one() {
    local fuzzer=$1 name
    name=$(basename "$fuzzer" _fuzz)
    local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name/"
    rm -rf "$artifacts"
    mkdir -p "$corpus" "$artifacts"
    local dict=()
    [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
    # libFuzzer stops itself after max_total_time; timeout is the backstop.
    timeout --kill-after=10 $((seconds + 60)) "$fuzzer" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" "tests/fuzz/corpus/$name" \
        >"$build/$name.log" 2>&1
}

# What one finished target showed: its figures, or its failure and inputs.
report() {
    local fuzzer=$1 status=$2 name
    name=$(basename "$fuzzer" _fuzz)
    echo "== $name: ${seconds}s"
    if [ "$status" -eq 0 ]; then
        grep -E '^(#[0-9]+.*DONE|Done|stat::average_exec_per_sec)' "$build/$name.log" || true
        return
    fi
    tail -n 60 "$build/$name.log"
    for reproducer in "$build/artifacts/$name/"*; do
        [ -f "$reproducer" ] || continue
        echo "-- reproducer $reproducer:"
        od -A x -t x1z -v "$reproducer" | head -n 40
        echo "-- replay: $fuzzer $reproducer"
    done
}

declare -A running=() # pid -> target
failed=()
wait_for_one() {
    local pid status=0
    wait -n -p pid "${!running[@]}" || status=$?
    report "${running[$pid]}" "$status"
    [ "$status" -eq 0 ] || failed+=("$(basename "${running[$pid]}" _fuzz)")
    unset "running[$pid]"
}
for fuzzer in "$build"/tests/fuzz/*_fuzz; do
    [ "${#running[@]}" -lt "$jobs" ] || wait_for_one
    fuzz_one "$fuzzer" &
    running[$!]=$fuzzer
done
while [ "${#running[@]}" -gt 0 ]; do wait_for_one; done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi
echo "fuzzing passed"
