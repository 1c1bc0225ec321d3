#!/usr/bin/env bash
# Runs a command cut off from every network but the machine's loopback, so
# that a test which reaches further fails at once instead of passing quietly:
# - in a network namespace of its own whose only interface is lo
#   (127.0.0.0/8 and ::1), with no route anywhere else;
# - in a mount namespace of its own where /etc/resolv.conf names the name
#   server tests/support/nameserver.py, started here on 127.0.0.1 (it knows
#   tcpclient.test and answers every other name as unknown), and where
#   /etc/nsswitch.conf asks only /etc/hosts and that server for a host's
#   address: no lookup reaches a resolver service of the machine's
#   (systemd-resolved, mDNS) through a local socket either.
# TCPCLIENT_OFFLINE=1 tells the command, and the tests, that they run here:
# the tests that go through the system's lookup run only then.
# Needs root, or a kernel that lets users make user namespaces (the command
# then runs as root of one, which is the caller outside it).
# Usage: scripts/offline.sh COMMAND [ARGUMENTS...]
set -euo pipefail
readonly limit_tenths=100 # 10 s for the name server to listen

if [ "${1:-}" != --inside ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(--user --map-root-user)
    if ! unshare "${as_root[@]}" --net --mount true 2>/dev/null; then
        echo "offline.sh: cannot make a network and mount namespace (unshare --net --mount):" \
            "run as root, or allow user namespaces" >&2
        exit 1
    fi
    exec unshare "${as_root[@]}" --net --mount "$0" --inside "$@"
fi
shift

here=$(cd "$(dirname "$0")" && pwd)
ip link set lo up
workdir=$(mktemp -d "${TMPDIR:-/tmp}/offline.XXXXXX")
nameserver=""
stop() {
    [ -z "$nameserver" ] || kill "$nameserver" 2>/dev/null || true
    rm -rf "$workdir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# One try of a second: the name server answers at once or not at all.
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$workdir/resolv.conf"
{
    grep -v '^hosts:' /etc/nsswitch.conf 2>/dev/null || true
    echo 'hosts: files dns'
} >"$workdir/nsswitch.conf"
# Where a file is missing, the C library's defaults do the same: the name
# server on 127.0.0.1, and /etc/hosts.
for file in resolv.conf nsswitch.conf; do
    [ ! -e "/etc/$file" ] || mount --bind "$workdir/$file" "/etc/$file"
done

/usr/bin/python3 "$here/../tests/support/nameserver.py" "$workdir/ready" &
nameserver=$!
for ((i = 0; i < limit_tenths; ++i)); do
    [ ! -e "$workdir/ready" ] || break
    kill -0 "$nameserver" 2>/dev/null || { echo "offline.sh: the name server ended at start" >&2; exit 1; }
    sleep 0.1
done
[ -e "$workdir/ready" ] || { echo "offline.sh: the name server did not start within 10 s" >&2; exit 1; }

status=0
TCPCLIENT_OFFLINE=1 "$@" || status=$?
exit "$status"
