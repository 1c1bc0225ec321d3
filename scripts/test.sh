#!/usr/bin/env bash
# Installs what is missing, then, cut off from every network but the
# machine's loopback (scripts/offline.sh), so that a test which reaches
# further fails:
# - builds everything once with warnings as errors (preset ci, release with
#   debug info): the programs, the tests and the benchmarks, which are
#   built, not run; runs the tests; checks that no Qt reaches the Qt-free
#   code; builds the .deb from the same build and checks it
#   (scripts/package.sh);
# - lints (scripts/lint.sh, over the ci build and the 64-bit Windows
#   build's compile commands) beside every step from here to the fuzz step;
# - builds the tests again with clang under AddressSanitizer and
#   UndefinedBehaviorSanitizer (preset sanitize, no benchmarks) and runs them;
# - builds the program, the client component and their tests for 32- and
#   64-bit Windows, packs each build's zip and runs the tests under Wine
#   (scripts/test-windows.sh; under a WoW64 Wine where the
#   kernel runs no 32-bit programs, scripts/wow64-wine.sh);
# - runs every fuzz target for a short fixed time (scripts/fuzz.sh).
# Prints how long each step took, and the tests that passed only on their
# second try under Wine.
#
# ccache speeds up a second run on the same machine when it is installed
# (it is in the test packages); a first run compiles everything.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TCPCLIENT_OFFLINE:-}" ]; then
    source scripts/packages.sh
    ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${LINT_PACKAGES[@]}" \
        "${PACKAGE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

    # One-time set-up that needs the network goes here, before the run
    # leaves it.
    # Where the host's Wine runs no 32-bit programs: the WoW64 Wine of the Windows tests, made
    # once per machine; a failure here is said loudly again by the Windows step.
    scripts/wow64-wine.sh prepare || true

    # The rest of the run, the steps below, in the offline namespace.
    exec scripts/offline.sh bash scripts/test.sh "$@"
fi

jobs=$(nproc)
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
    # Hits across checkouts in other folders: paths relative to the checkout,
    # and the build folder left out of the hash.
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

# Runs one step and keeps its time for the summary at the end.
times=()
current=""
step() {
    local start=$SECONDS
    current=$1
    shift
    echo "==== $current"
    "$@"
    times+=("$(printf '%-34s %4d s' "$current" $((SECONDS - start)))")
    echo "==== $current: $((SECONDS - start)) s"
    current=""
}
summary() {
    local status=$? retried
    [ -z "$lint_pid" ] || kill -- "-$lint_pid" 2>/dev/null || true
    echo "==== Step times"
    printf '%s\n' "${times[@]}"
    printf '%-34s %4d s\n' "all" "$SECONDS"
    for retried in build/*/passed-on-retry.txt; do
        [ -f "$retried" ] || continue
        echo "==== Passed only on the second try under Wine ($(dirname "$retried")):"
        cat "$retried"
    done
    [ "$status" -eq 0 ] || echo "==== FAILED${current:+ in the step \"$current\"} (exit status $status)"
}
trap summary EXIT
rm -f build/*/passed-on-retry.txt

# The lint needs the processor throughout, while the tests and the package's
# checks leave a core idle much of the time: it runs beside them and the
# builds, its output kept in build/lint.log and shown when it is joined.
lint_pid=""
start_lint() {
    lint_start=$SECONDS
    # A process group of its own, so that a failed run stops clang-tidy too.
    setsid scripts/lint.sh build/ci >build/lint.log 2>&1 &
    lint_pid=$!
}
join_lint() {
    local status=0
    wait "$lint_pid" || status=$?
    lint_pid=""
    cat build/lint.log
    times+=("$(printf '%-34s %4d s' "lint (beside the tests, in all)" $((SECONDS - lint_start)))")
    return "$status"
}

build_preset() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }

step "ci: build" build_preset ci
step "ci: tests" ctest --preset ci -j "$jobs"
# The component, the server and their tests build without Qt: no Qt include
# path reaches them here, and the Windows builds have no Qt at all.
step "ci: Qt-free check" scripts/check-qt-free.sh build/ci/compile_commands.json
start_lint
step "package (from the ci build)" scripts/package.sh build/ci

step "sanitize: build" build_preset sanitize
step "sanitize: tests" ctest --preset sanitize -j "$jobs"

step "Windows: build, tests under Wine" scripts/test-windows.sh
step "lint: waited for" join_lint

# Each target long enough to replay its seeds and mutate; a crash fails the
# run. A long campaign is in the README ("Fuzz it").
# All at once: each still runs for its 10 s.
fuzz_targets=(tests/fuzz/*_fuzz.cpp)
step "fuzz: build, 10 s a target" env FUZZ_SECONDS="${FUZZ_SECONDS:-10}" \
    FUZZ_JOBS="${#fuzz_targets[@]}" scripts/fuzz.sh
