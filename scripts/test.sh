#!/usr/bin/env bash
# Installs what is missing, then, cut off from every network but the
# machine's loopback (scripts/offline.sh), so that a test which reaches
# further fails (where no namespace can be made, as for a container's root,
# the steps run as they are, and the last lines say so and name the tests
# that did not run):
# - lints (scripts/lint.sh: the formatting, the code that must build
#   without Qt, clang-tidy over the Linux and the 64-bit Windows sources)
#   beside every other step, at the lowest priority, so that it takes the
#   processor time the others leave;
# - builds everything once with warnings as errors (preset ci, release with
#   debug info): the programs, the tests and the benchmarks, which are
#   built, not run; runs the tests; builds the .deb from the same build and
#   checks it (scripts/package.sh);
# - builds the tests again with clang under AddressSanitizer and
#   UndefinedBehaviorSanitizer (preset sanitize, no benchmarks) and runs them;
# - builds the program, the client component and their tests for 32- and
#   64-bit Windows, packs each build's zip and runs the tests under Wine
#   (scripts/test-windows.sh; the i686 tests under a WoW64 Wine where the
#   kernel runs no 32-bit programs, scripts/wow64-wine.sh);
# - runs every fuzz target for a short fixed time (scripts/fuzz.sh).
#
# The terminal shows one line a step, with its time; each step's own output
# (the package manager's, the compilers', the tests') goes to a log in
# build/test-logs/, and a failing step shows the lines of its log that tell
# why (the failing test's output, the compiler's error) and the log's path.
# A step's lines that start with "==== " are notes for the terminal too. At
# the end: the table of the steps' times and the count of the tests that
# ran.
#
# ccache speeds up a second run on the same machine when it is installed
# (it is in the test packages); a first run compiles everything.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# What the tools need, set here rather than taken from the caller, whose
# session may have neither: a UTF-8 locale (the X utilities print the
# window's Chinese texts as escapes in the C locale) and a runtime folder of
# the run's own.
export LC_ALL=C.UTF-8
unset LANGUAGE

logs=build/test-logs
# The steps' rows and the run's start live outside this process, so that the
# run's second half, this script started anew in the offline namespace,
# keeps them.
rows=$logs/steps.txt
if [ -z "${TCPCLIENT_TEST_START:-}" ]; then
    TCPCLIENT_TEST_START=$(date +%s)
    export TCPCLIENT_TEST_START
    rm -rf "$logs"
    mkdir -p "$logs"
    : >"$rows"
fi
export XDG_RUNTIME_DIR=$PWD/build/test-runtime
[ -n "${TCPCLIENT_TEST_STEPS:-}" ] || { rm -rf "$XDG_RUNTIME_DIR" && mkdir -p -m 0700 "$XDG_RUNTIME_DIR"; }

add_row() { printf '%-40s %5s\n' "$1" "$2" >>"$rows"; }

# What a failed step's log says about the failure: from the first line that
# marks one (a failed compile or test, a sanitizer's report, an error), or
# else its end; at most 150 lines, then where the whole log is.
explain_failure() {
    local log=$1 first
    first=$(grep -n -m1 -E '^FAILED: |\*\*\*(Failed|Exception|Timeout)|^==[0-9]+==ERROR|error: |^E: ' \
        "$log" | cut -d: -f1 || true)
    if [ -n "$first" ]; then
        tail -n "+$first" "$log" | head -n 150
    else
        tail -n 60 "$log"
    fi
    echo "==== the step's whole output: $PWD/$log"
}

# The notes a step's log has for the terminal: its "==== " lines and ctest's
# count of the tests.
show_notes() {
    grep -E '^==== |tests passed, [0-9]+ tests? failed out of' "$1" | sed 's/^==== //; s/^/    /' || true
}

# Runs one step, its output into its own log; prints its name, then its time
# on the same line, or its failure and what explains it. A function run as a
# step returns its failures itself: errexit does not reach into it here.
current=""
step() {
    local name=$1 start=$SECONDS status=0 log
    shift
    log=$logs/$(tr -c 'a-zA-Z0-9\n' '-' <<<"$name" | tr -s '-' | sed 's/-$//').log
    current=$name
    printf '%-40s' "$name"
    "$@" >"$log" 2>&1 </dev/null || status=$?
    if [ "$status" -ne 0 ]; then
        printf ' FAILED after %d s\n' $((SECONDS - start))
        explain_failure "$log"
        exit "$status"
    fi
    printf ' %4d s\n' $((SECONDS - start))
    add_row "$name" "$((SECONDS - start)) s"
    show_notes "$log"
    current=""
}

# The tests that ctest reports as not run (skipped, with their reason in the
# step's log), each named once, on one line.
did_not_run() {
    cat "$logs"/*.log 2>/dev/null |
        awk '/^The following tests did not run:/ { listing = 1; next }
             listing && /^[[:space:]]+[0-9]+ - / {
                 sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \((Skipped|Disabled|Not Run)\)$/, "")
                 sub(/  # GetParam\(\).*/, ""); if (!seen[$0]++) names = names (names ? ", " : "") $0
                 next }
             { listing = 0 }
             END { print names }'
}

summary() {
    local status=$? passed skipped not_run
    [ -z "${lint_pid:-}" ] || kill -- "-$lint_pid" 2>/dev/null || true
    echo "==== Step times"
    cat "$rows"
    printf '%-40s %5s\n' "all" "$(($(date +%s) - TCPCLIENT_TEST_START)) s"
    # What the run could not do here, a line each: the offline namespace
    # (scripts/offline.sh), builds whose tests did not run, skipped tests.
    [ -z "${TCPCLIENT_NETWORK_NOTE:-}" ] || echo "==== $TCPCLIENT_NETWORK_NOTE"
    grep -h '^==== .*NOT RUN' "$logs"/*.log 2>/dev/null || true
    not_run=$(did_not_run)
    [ -z "$not_run" ] || echo "==== Tests that did not run: $not_run"
    if [ "$status" -ne 0 ]; then
        echo "==== FAILED${current:+ in the step \"$current\"} (exit status $status)"
        return
    fi
    # The tests that passed, from ctest's closing lines ("100% tests passed,
    # 0 tests failed out of 412").
    passed=$(cat "$logs"/*.log |
        sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' |
        awk '{ passed += $2 - $1 } END { print passed + 0 }')
    # ctest counts a skipped test among those that passed.
    skipped=$(cat "$logs"/*.log | grep -c -- '\*\*\*Skipped' || true)
    if [ "$skipped" -gt 0 ]; then
        echo "tests: $((passed - skipped)) passed, $skipped skipped (named above), 0 failed"
    else
        echo "tests: $passed passed, 0 failed"
    fi
}

# 1. Outside the offline namespace: the packages and whatever else needs the
# network.
install_missing() {
    install_packages "$@" || return
    echo "==== $(grep -c '^Setting up ' "$logs/install-packages.log") packages set up"
}
prepare_wow64() {
    scripts/wow64-wine.sh prepare ||
        echo "==== the WoW64 Wine could not be made (its output is in this step's log in $logs/)"
}
trap summary EXIT
if [ -z "${TCPCLIENT_TEST_STEPS:-}" ]; then
    packages=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${LINT_PACKAGES[@]}"
              "${PACKAGE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}")
    mapfile -t missing < <(missing_packages "${packages[@]}")
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing ${#missing[@]} packages and what they need: ${missing[*]}"
        step "install packages" install_missing "${missing[@]}"
    else
        add_row "install packages (none missing)" "0 s"
    fi

    # One-time set-up that needs the network goes here, before the run
    # leaves it.
    # Where the host's Wine runs no 32-bit programs: the WoW64 Wine of the
    # Windows tests, made once per machine; a failure here is said loudly
    # again by the Windows step.
    if scripts/wow64-wine.sh needed; then
        step "WoW64 Wine for the i686 tests" prepare_wow64
    fi

    # 2. The rest of the run, the steps below, in the offline namespace (the
    # exit trap does not run on exec: the second half prints the summary).
    exec scripts/offline.sh env TCPCLIENT_TEST_STEPS=1 bash scripts/test.sh "$@"
fi
case ${TCPCLIENT_NETWORK_NOTE:-} in
"") ;;
NOT*) add_row "offline: NOT cut off (see below)" "-" ;;
*) add_row "offline: network namespace only" "-" ;;
esac

# The steps, which need nothing from outside this machine.
jobs=$(nproc)
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
    # Hits across checkouts in other folders: paths relative to the checkout,
    # and the build folder left out of the hash.
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

# The lint needs nothing the other steps make and a good deal of processor
# time, while the tests, the package's checks and Wine leave a core idle
# much of the time: it runs beside all the steps from the start, at the
# lowest priority, so that it takes what they leave rather than slowing the
# builds; its output is kept in its log. Its row has its own run time;
# joining it at the end is a step of its own, whose time is how long the run
# waited for it.
lint_pid=""
lint_seconds=$logs/lint.seconds
start_lint() {
    # A session of its own, so that a failed run stops clang-tidy too. Where
    # the kernel groups each session's processes for the scheduler
    # (autogroup), a nice value counts only inside the group: the group's
    # own is set too.
    setsid nice -n 19 bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null || true
                    start=$(date +%s); status=0; scripts/lint.sh || status=$?
                    echo $(($(date +%s) - start)) >"$1"; exit "$status"' lint "$lint_seconds" \
        >"$logs/lint.log" 2>&1 </dev/null &
    lint_pid=$!
}
join_lint() {
    local status=0
    # Nothing else of the run is left: the lint takes the normal priority
    # back, so that other work on the machine cannot hold it up (root can,
    # as in CI; elsewhere it goes on as it was).
    echo 0 >"/proc/$lint_pid/autogroup" 2>/dev/null || true
    renice -n 0 -g "$lint_pid" >/dev/null 2>&1 || true
    wait "$lint_pid" || status=$?
    lint_pid=""
    cat "$logs/lint.log"
    add_row "lint (beside the steps above)" "$(cat "$lint_seconds" 2>/dev/null || echo '?') s"
    return "$status"
}

build_preset() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }

start_lint
step "ci: build" build_preset ci
step "ci: tests" ctest --preset ci -j "$jobs"
step "package (from the ci build)" scripts/package.sh build/ci

step "sanitize: build" build_preset sanitize
step "sanitize: tests" ctest --preset sanitize -j "$jobs"

step "Windows: build, tests under Wine" scripts/test-windows.sh

# Each target long enough to replay its seeds and mutate; a crash fails the
# run. A long campaign is in docs/fuzzing.md.
# All at once: each still runs for its 10 s.
fuzz_targets=(tests/fuzz/*_fuzz.cpp)
step "fuzz: build, 10 s a target" env FUZZ_SECONDS="${FUZZ_SECONDS:-10}" \
    FUZZ_JOBS="${#fuzz_targets[@]}" scripts/fuzz.sh
step "lint: waited for it" join_lint
