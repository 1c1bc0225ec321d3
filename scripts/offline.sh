#!/usr/bin/env bash
# Runs a command cut off from every network but the machine's loopback, so
# that a test which reaches further fails at once instead of passing quietly,
# by the first of these routes that the machine allows:
# 1. A network namespace whose only interface is lo (127.0.0.0/8 and ::1),
#    with no route anywhere else, and a mount namespace where
#    /etc/resolv.conf names the name server tests/support/nameserver.py,
#    started here on 127.0.0.1 (it knows tcpclient.test and answers every
#    other name as unknown), and where /etc/nsswitch.conf asks only
#    /etc/hosts and that server for a host's address: no lookup reaches a
#    resolver service of the machine's (systemd-resolved, mDNS) through a
#    local socket either. Needs root where / is a mount point, or a kernel
#    that lets users make user namespaces (the command then runs as root of
#    one, which is the caller outside it).
# 2. The network namespace alone, where no mount namespace of our own can be
#    made: root in a chroot, whose / is no mount point (the namespace could
#    not make the mounts private, and a mount there could show up outside).
#    The name server then listens on each address that the system's
#    resolv.conf names, each given to lo inside the namespace; lookups count
#    as staying on the machine only where nsswitch.conf asks /etc/hosts and
#    DNS alone and no name service cache daemon listens.
# 3. Neither, where no namespace can be made at all (a container's root
#    without CAP_SYS_ADMIN): the command runs as it is.
# TCPCLIENT_OFFLINE=1 tells the command, and the tests, that every lookup is
# answered by the name server here: the tests that go through the system's
# lookup run only then. TCPCLIENT_NETWORK_NOTE is empty on route 1, and on
# the others says in one line how the command was run and why.
# Usage: scripts/offline.sh COMMAND [ARGUMENTS...]
set -euo pipefail
readonly limit_tenths=100 # 10 s for the name server to listen
here=$(cd "$(dirname "$0")" && pwd)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(--user --map-root-user)

case "${1:-}" in
--inside | --inside-net) ;;
*)
    if refused=$(unshare "${as_root[@]}" --net --mount true 2>&1); then
        exec unshare "${as_root[@]}" --net --mount "$0" --inside "$@"
    fi
    if unshare "${as_root[@]}" --mount --propagation unchanged true 2>/dev/null; then
        why_not_mount="/ is no mount point here, as in a chroot, so no mount namespace's mounts can be kept from the machine's"
    else
        why_not_mount=$(head -n 1 <<<"$refused")
    fi
    if unshare "${as_root[@]}" --net true 2>/dev/null; then
        export TCPCLIENT_NETWORK_NOTE="cut off by a network namespace alone (no mount namespace: $why_not_mount)"
        exec unshare "${as_root[@]}" --net "$0" --inside-net "$@"
    fi
    echo "offline.sh: NOT cut off from the network: no namespace can be made here" \
        "($why_not_mount); the tests that need the run's own name server skip" >&2
    export TCPCLIENT_NETWORK_NOTE="NOT cut off from the network: no namespace can be made here ($why_not_mount)"
    exec "$@"
    ;;
esac
route=$1
shift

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

lookups_local=1
addresses=(127.0.0.1)
if [ "$route" = --inside ]; then
    # One try of a second: the name server answers at once or not at all.
    printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$workdir/resolv.conf"
    {
        grep -v '^hosts:' /etc/nsswitch.conf 2>/dev/null || true
        echo 'hosts: files dns'
    } >"$workdir/nsswitch.conf"
    # Where a file is missing, the C library's defaults do the same: the
    # name server on 127.0.0.1, and /etc/hosts.
    for file in resolv.conf nsswitch.conf; do
        [ ! -e "/etc/$file" ] || mount --bind "$workdir/$file" "/etc/$file"
    done
else
    # The system's files stay: the name servers they name become addresses
    # of lo here (the C library asks at most three; without any, 127.0.0.1).
    export RES_OPTIONS="timeout:1 attempts:1"
    mapfile -t named < <(sed -nE 's/^[[:space:]]*nameserver[[:space:]]+([0-9a-fA-F.:]+)[[:space:]]*$/\1/p' \
        /etc/resolv.conf 2>/dev/null | head -n 3)
    for address in "${named[@]}"; do
        case $address in
        127.* | ::1) ;;
        *:*) ip -6 address add "$address/128" dev lo ;;
        *) ip address add "$address/32" dev lo ;;
        esac
        [ "$address" = 127.0.0.1 ] || addresses+=("$address")
    done
    hosts=$(sed -nE 's/^hosts:[[:space:]]*//p' /etc/nsswitch.conf 2>/dev/null | sed -E 's/\[[^]]*\]//g')
    for source in $hosts; do
        case $source in
        files | dns | myhostname) ;;
        *) lookups_local="" ;;
        esac
    done
    for socket in /run/nscd/socket /var/run/nscd/socket; do
        [ ! -S "$socket" ] || lookups_local=""
    done
    [ -n "$lookups_local" ] || TCPCLIENT_NETWORK_NOTE+="; lookups may reach a resolver service of the machine's (nsswitch.conf: hosts: $hosts): the tests that need the run's own name server skip"
fi

/usr/bin/python3 "$here/../tests/support/nameserver.py" "$workdir/ready" "${addresses[@]}" &
nameserver=$!
for ((i = 0; i < limit_tenths; ++i)); do
    [ ! -e "$workdir/ready" ] || break
    kill -0 "$nameserver" 2>/dev/null || { echo "offline.sh: the name server ended at start" >&2; exit 1; }
    sleep 0.1
done
[ -e "$workdir/ready" ] || { echo "offline.sh: the name server did not start within 10 s" >&2; exit 1; }

status=0
if [ -n "$lookups_local" ]; then
    TCPCLIENT_OFFLINE=1 "$@" || status=$?
else
    "$@" || status=$?
fi
exit "$status"
