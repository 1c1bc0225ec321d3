#!/usr/bin/env bash
# The program's window under openbox, read from outside through the X
# properties a window manager and a task bar read: the outer bounds, frame
# included, are 430 x 396 at 194, 111 once openbox has framed the window;
# the caption is the window's name and the application title its icon name.
# Runs inside a private X server (tests/support/xvfb-session.sh).
# Usage: window_under_openbox.sh PROGRAM
set -euo pipefail
program=$1
readonly caption="基于tcp的简单客户/服务器程序－客户端"
# The title of a program file named tcpclient.
readonly title="tcpclient"
readonly tries=100 # every wait below: at most 100 looks, 0.1 s apart
# xprop prints a UTF-8 property as text only in a UTF-8 locale (in the C
# locale, as octal escapes), whatever locale the caller has.
export LC_ALL=C.UTF-8

for tool in openbox xprop xwininfo; do
    command -v "$tool" >/dev/null || {
        echo "window_under_openbox.sh: $tool missing (packages openbox, x11-utils)" >&2
        exit 1
    }
done

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Waits until the command succeeds, looking every tenth of a second; false
# when it has not within the bound.
wait_for() {
    for ((i = 0; i < tries; ++i)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
client() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*' | head -n 1; }
has_client() { [ -n "$(client)" ]; }

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for wm_runs || { echo "openbox did not start" >&2; exit 1; }

"$program" >/dev/null 2>&1 &
pids+=($!)
wait_for has_client || { echo "the program's window did not appear" >&2; exit 1; }
window=$(client)

# "X Y WIDTH HEIGHT" of the window with its frame, once openbox has told
# the frame; nothing before.
outer_bounds() {
    local extents left right top bottom x y width height
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*$') ||
        return 0
    IFS=', ' read -r left right top bottom <<<"$extents"
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $NF}')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $NF}')
    width=$(xwininfo -id "$window" | awk '/Width:/ {print $NF}')
    height=$(xwininfo -id "$window" | awk '/Height:/ {print $NF}')
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}
at_design_bounds() { [ "$(outer_bounds)" = "194 111 430 396" ]; }

failed=0
if ! wait_for at_design_bounds; then
    echo "outer bounds: $(outer_bounds) (x y width height), expected 194 111 430 396" >&2
    failed=1
fi
# The properties are UTF-8 strings; xprop prints them quoted.
property() { xprop -id "$window" "$1" | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'; }
name=$(property _NET_WM_NAME)
icon_name=$(property _NET_WM_ICON_NAME)
[ "$name" = "$caption" ] || { echo "window name: '$name', expected '$caption'" >&2; failed=1; }
[ "$icon_name" = "$title" ] || { echo "icon name: '$icon_name', expected '$title'" >&2; failed=1; }
[ "$failed" = 0 ] && echo "window under openbox: outer bounds, window name and icon name as designed"
exit "$failed"
