#!/usr/bin/env bash
# Qt's own options reach the toolkit: the program opens its window on the
# private X server when -platform xcb overrides an environment that names
# another platform, and when -display names the server in a session that has
# no DISPLAY. The window is found from outside by its class and its client
# size. Runs inside a private X server (tests/support/xvfb-session.sh).
# Usage: toolkit_options.sh PROGRAM
set -euo pipefail
program=$1
readonly tries=100 # every wait: at most 100 looks, 0.1 s apart
display=$DISPLAY

pid=""
stop() {
    [ -z "$pid" ] && return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
trap stop EXIT

# The program's window: its class (instance "tcpclient"), 422 x 369.
window_shows() {
    xwininfo -display "$display" -root -tree 2>/dev/null |
        grep -F '("tcpclient" ' | grep -q ' 422x369+'
}

# Starts the program with the environment and arguments given and waits
# for its window; fails when it ends or no window shows within the bound.
opens_window() {
    local what=$1
    shift
    env "$@" >/dev/null 2>&1 &
    pid=$!
    for ((i = 0; i < tries; ++i)); do
        if window_shows; then
            echo "PASS: $what"
            stop
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && status=0 || status=$?
            pid=""
            echo "FAIL: $what: the program ended with $status before its window showed" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "FAIL: $what: no window within $((tries / 10)) s" >&2
    return 1
}

opens_window "-platform xcb over QT_QPA_PLATFORM=offscreen" \
    QT_QPA_PLATFORM=offscreen "$program" -platform xcb
opens_window "-display $display with no DISPLAY" \
    -u DISPLAY QT_QPA_PLATFORM=xcb "$program" -display "$display"
