#!/usr/bin/env bash
# Installs what is missing, builds the client and the demo server, starts the
# server on 127.0.0.1:9099 in the background and opens the client. Closing the
# client stops the server.
#
# The client opens pointed at 127.0.0.1:9099, so the script only goes on when
# the server there is one it started itself. If another program already holds
# the port, it names it and stops, before it installs or builds anything. A
# demo server left running by an earlier run of this script (recorded in
# build/run/cmdserver.pid) is stopped and replaced by a fresh one.
#
# The output of the package installation and the build goes to build/run.log
# (the previous run's is kept as build/run.log.1); the terminal shows one
# progress line per stage, and the demo server's log lines, each marked
# "cmdserver: ".
#
# The client gets what a bare session may lack: a private runtime folder
# (build/run/runtime) when XDG_RUNTIME_DIR is not set, and a UTF-8 locale (C.UTF-8) when the one
# in effect is not UTF-8, without which the toolkit writes the window's
# Chinese title into X11's WM_NAME as UTF-8 bytes typed as Latin-1.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

readonly port=9099
readonly address=127.0.0.1
readonly build=build/release
readonly rundir=build/run
readonly log=build/run.log
readonly pidfile=$rundir/cmdserver.pid
readonly server_bin=$PWD/$build/server/cmdserver

mkdir -p "$rundir"
[ ! -f "$log" ] || mv -f "$log" "$log.1"
: >"$log"

fail() {
    echo "run.sh: $*" >&2
    exit 1
}

fail_with_log() {
    echo "run.sh: $1 failed; the last lines of $log:" >&2
    tail -n 20 "$log" >&2
    echo "run.sh: the whole output is in $PWD/$log" >&2
    exit 1
}

# Runs a command with its output going to the log.
logged() {
    local what=$1
    shift
    "$@" >>"$log" 2>&1 || fail_with_log "$what"
}

# Builds, showing ninja's step counter on one line.
build_with_progress() {
    local line step="" status=1
    [ -t 1 ] && printf 'building' || echo "building"
    while IFS= read -r line; do
        if [[ $line =~ ^"build status "([0-9]+)$ ]]; then
            status=${BASH_REMATCH[1]}
            continue
        fi
        printf '%s\n' "$line" >>"$log"
        if [[ $line =~ ^\[([0-9]+/[0-9]+)\] ]]; then
            step=${BASH_REMATCH[1]}
            [ -t 1 ] && printf '\rbuilding (step %s)' "$step"
        fi
    done < <(cmake --build "$build" --target tcpclient_exe cmdserver 2>&1; echo "build status $?")
    [ -t 1 ] && printf '\n'
    [ "$status" -eq 0 ] || fail_with_log "building${step:+ (step $step)}"
    [ -t 1 ] || [ -z "$step" ] || echo "built (step $step)"
    return 0
}

# The pid of the demo server an earlier run started, if it still runs.
own_server_pid() {
    local pid exe
    [ -f "$pidfile" ] || return 1
    pid=$(<"$pidfile")
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
    # A rebuild replaces the file under a running server: "... (deleted)".
    [[ $exe == "$server_bin" || $exe == "$server_bin (deleted)" ]] || return 1
    echo "$pid"
}

# Whatever listens on the port, as ss shows it (empty when the port is free).
# Before the packages are installed ss may be missing: a program that takes a
# connection to the address then counts as the listener, unnamed.
port_listeners() {
    if command -v ss >/dev/null; then
        ss -Hltnp "( sport = :$port )" 2>/dev/null || true
    elif (exec 3<>"/dev/tcp/$address/$port") 2>/dev/null; then
        echo "a program accepts connections on $address:$port"
    fi
}

# Stops with a message that names the program holding the port, if ss can.
refuse_taken_port() {
    local listeners=$1 holders
    # Without ss the line names no program, and grep finds nothing.
    holders=$({ grep -o 'users:(([^)]*))' <<<"$listeners" || true; } |
        sed -E 's/users:\(\("([^"]*)",pid=([0-9]+).*/\1 (pid \2)/' | sort -u | paste -sd ',' -)
    echo "run.sh: port $port is already taken${holders:+ by $holders}." >&2
    [ -n "$holders" ] || echo "run.sh: (ss -ltnp, run as root, shows which program holds it)" >&2
    echo "run.sh: the client would talk to that program, so nothing was started." >&2
    echo "run.sh: stop it, or free port $port, and run this script again." >&2
    exit 1
}

check_port() {
    local pid listeners
    if pid=$(own_server_pid); then
        echo "stopping the demo server an earlier run left on port $port (pid $pid)"
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$pidfile"
    listeners=$(port_listeners)
    [ -z "$listeners" ] || refuse_taken_port "$listeners"
}

stop_server() {
    [ -n "${server:-}" ] || return 0
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$pidfile"
}

# Starts the server and waits (at most 10 s) for its "listening on" line.
start_server() {
    local ready=$rundir/cmdserver.out listeners
    echo "starting the demo server on $address:$port (its log lines start with \"cmdserver: \")"
    "$server_bin" --address "$address" --port "$port" >"$ready" \
        2> >(sed -u 's/^/cmdserver: /' >&2) &
    server=$!
    echo "$server" >"$pidfile"
    trap stop_server EXIT
    trap 'exit 130' INT TERM
    for _ in $(seq 100); do
        grep -q "^listening on $address:$port" "$ready" && return 0
        if ! kill -0 "$server" 2>/dev/null; then
            server=""
            listeners=$(port_listeners)
            [ -z "$listeners" ] || refuse_taken_port "$listeners"
            fail "the demo server did not start (see its message above)"
        fi
        sleep 0.1
    done
    fail "the demo server did not report that it listens within 10 s"
}

# The client's session: what the toolkit needs and a bare system may lack.
client_environment() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        # The toolkit takes only a folder of this user's that no one else may
        # enter.
        mkdir -p "$rundir/runtime"
        chmod 0700 "$rundir/runtime"
        export XDG_RUNTIME_DIR=$PWD/$rundir/runtime
    fi
    [ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
}

check_port
echo "installing packages (if any are missing)"
logged "installing packages" ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
echo "configuring the build in $build"
logged "configuring" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_BENCHMARKS=OFF -DBUILD_TESTS=OFF
build_with_progress
start_server
echo "opening the client"
client_environment
"$build/app/tcpclient"
