#!/usr/bin/env bash
# A Wine that runs 32-bit Windows programs inside a 64-bit process (Wine's
# WoW64 mode), for the 32-bit Windows tests on a machine whose own Wine
# cannot start them: Debian's wine32 is a 32-bit Linux program, which only a
# kernel with IA-32 emulation runs, while the Wine of Debian unstable carries
# the 32-bit Windows DLLs in its 64-bit build and needs no 32-bit Linux code.
#
# That Wine lives in a Debian unstable tree made once per machine with
# debootstrap (about 1.6 GB, a minute or a few with the network), kept
# outside the checkout in /var/cache/tcpclient/wow64-sid, complete once the file
# .made sits in it: a tree without it is half made and is made anew. Commands
# run in it in a mount namespace of their own (the mounts end with the
# command), with /proc, /dev, /sys, the temporary folder (the Wine prefix,
# the X server's socket) and the checkout (the build folders, at the same
# paths, as ctest names them) mounted in; no network is needed after making.
# All of it needs root (CI runs as root).
#
# Usage: scripts/wow64-wine.sh needed   -- exit status 0 where the 32-bit tests
#                                           need it (TCPCLIENT_FORCE_WOW64=1
#                                           asks for it anywhere)
#        scripts/wow64-wine.sh prepare  -- makes it where it is needed
#        scripts/wow64-wine.sh make     -- makes it unless it is made
#        scripts/wow64-wine.sh run COMMAND [ARGUMENTS...]
#        scripts/wow64-wine.sh wine|wineserver [ARGUMENTS...]
set -euo pipefail

root=${TCPCLIENT_WOW64_ROOT:-/var/cache/tcpclient/wow64-sid}
made=$root/.made
checkout=$(cd "$(dirname "$0")/.." && pwd)
# wine and wine64 bring the loader and wineserver, libwine the DLLs of both
# architectures; the font is the one the prefix maps the Chinese faces to.
packages=(wine wine64 libwine fonts-wqy-microhei)
readonly wine_libdir=/usr/lib/x86_64-linux-gnu/wine
readonly lock_wait=1800 # s another run may take to make it

die() {
    echo "wow64-wine.sh: $*" >&2
    exit 1
}

# Debian's wine32 puts the 32-bit loader here; it starts only where the
# kernel runs 32-bit programs.
needed() {
    [ "${TCPCLIENT_FORCE_WOW64:-}" = 1 ] || ! /usr/lib/wine/wine --version >/dev/null 2>&1
}

# Runs a command in the tree, in a mount namespace of its own, with the
# folders named after it mounted at the same paths (each made in the tree
# when missing), from the current folder when it is one of them.
enter() {
    local binds=()
    while [ "$1" != -- ]; do
        binds+=("$1")
        shift
    done
    shift
    unshare --mount --propagation private -- "$0" __inside "$PWD" "${binds[@]}" -- "$@"
}

# The part of enter inside the new namespace.
inside() {
    local wd=$1 dir file
    shift
    for dir in /proc /dev /sys; do
        mount --rbind "$dir" "$root$dir"
    done
    # Names resolve as on the host (localhost, and the name server a test
    # may have put in place).
    for file in /etc/hosts /etc/resolv.conf /etc/nsswitch.conf; do
        [ -e "$file" ] || continue
        touch "$root$file"
        mount --bind "$file" "$root$file"
    done
    while [ "$1" != -- ]; do
        mkdir -p "$root$1"
        mount --rbind "$1" "$root$1"
        shift
    done
    shift
    # chroot starts in the tree's root folder: the command starts where the
    # caller was, when that folder is there too.
    # shellcheck disable=SC2016 # expanded by the shell in the tree
    exec chroot "$root" /bin/sh -c 'cd "$0" 2>/dev/null || cd /; exec "$@"' "$wd" "$@"
}

# Removes a half-made tree: refused while anything is mounted in it, and
# never leaving the tree's file system.
discard() {
    [ -e "$root" ] || return 0
    if grep -q " $root/" /proc/self/mountinfo; then
        echo "$root is half made and has file systems mounted in it; unmount them first"
        return 1
    fi
    rm -rf --one-file-system "$root"
}

# Makes the tree: Debian unstable's base system, then Wine in it.
build_tree() {
    discard
    # Its own mount namespace: what debootstrap mounts in the tree ends
    # with it, also when it is stopped half-way.
    unshare --mount --propagation private -- debootstrap --variant=minbase sid "$root"
    # The archive's Release file of unstable may have expired.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99tcpclient"
    enter -- apt-get update
    enter -- env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${packages[@]}"
    enter -- apt-get clean
    rm -rf "$root"/var/lib/apt/lists/*
    [ -d "$root$wine_libdir/i386-windows" ] || {
        echo "The Wine of Debian unstable no longer brings the 32-bit Windows DLLs ($wine_libdir/i386-windows)"
        return 1
    }
}

make_tree() {
    [ -e "$made" ] && return 0
    [ "$(id -u)" -eq 0 ] || die "making $root needs root"
    command -v debootstrap >/dev/null || die "debootstrap missing (package debootstrap)"
    mkdir -p "$(dirname "$root")"
    # One run makes it; another waits for it, within a bound.
    local lock log=$root.log start=$SECONDS
    exec {lock}>"$root.lock"
    flock -w "$lock_wait" "$lock" || die "another run has been making $root for $lock_wait s"
    [ -e "$made" ] && return 0

    echo "wow64-wine.sh: making $root, once on this machine (a few minutes, with the network; log: $log)"
    # A process of its own, which stops at the first failing command.
    if ! "$0" __build >"$log" 2>&1; then
        tail -n 15 "$log" >&2
        die "could not make $root (log: $log)"
    fi
    enter -- "$wine_libdir/wine" --version >"$made.new"
    mv "$made.new" "$made"
    echo "wow64-wine.sh: made $root ($(cat "$made"), $(du -sh --one-file-system "$root" | cut -f1)) in $((SECONDS - start)) s"
}

run() {
    [ -e "$made" ] || die "$root is not made (scripts/wow64-wine.sh make, with the network)"
    [ "$(id -u)" -eq 0 ] || die "running Wine in $root needs root"
    local binds=("${TMPDIR:-/tmp}" "$checkout")
    [ "${TMPDIR:-/tmp}" = /tmp ] || binds+=(/tmp)
    enter "${binds[@]}" -- "$@"
}

# Runs a Windows program under this Wine. Now and then Wine 10's WoW64 dies
# of SIGSEGV in its own teardown after a 32-bit program has ended (a signal
# handler meets a zeroed %fs base, while another thread ends the process).
# A test program is never run again for it: it writes its results to
# gtest's XML (GTEST_OUTPUT, unless the caller has set it) as it ends, and a
# program that died so counts by the results it wrote: passed when they
# are complete and name no failure, failed when they name one or when it
# died before writing them.
wine() {
    local status=0 xml
    # Not local: the trap that removes it runs when the script ends.
    results=$(mktemp -d "${TMPDIR:-/tmp}/wow64-wine.XXXXXX")
    trap 'rm -rf "$results"' EXIT
    xml=$results/results.xml
    [ -n "${GTEST_OUTPUT:-}" ] || export GTEST_OUTPUT="xml:Z:$xml"
    run "$wine_libdir/wine" "$@" || status=$?
    [ "$status" -eq 139 ] || return "$status"
    if passed_by_results "$xml"; then
        echo "wow64-wine.sh: Wine died of SIGSEGV in its teardown; the results the program wrote say it passed: $*" >&2
        return 0
    fi
    echo "wow64-wine.sh: Wine died of SIGSEGV, and the program's results name a failure or were not written: $*" >&2
    return "$status"
}

# Whether gtest's XML results, written as its program ended, are complete
# and count tests, and no failure or error among them.
passed_by_results() {
    local head
    [ -s "$1" ] && grep -q '</testsuites>' "$1" || return 1
    head=$(grep -m1 '<testsuites ' "$1") || return 1
    [[ $head =~ \ tests=\"[1-9][0-9]*\" ]] && [[ $head =~ \ failures=\"0\" ]] &&
        [[ $head =~ \ errors=\"0\" ]]
}

case "${1:-}" in
needed) needed ;;
prepare) if needed; then make_tree; fi ;;
make) make_tree ;;
run) shift && run "$@" ;;
wine) shift && wine "$@" ;;
wineserver) shift && run "$wine_libdir/wineserver" "$@" ;;
__inside) shift && inside "$@" ;;
__build) build_tree ;;
*) die "usage: $0 needed | prepare | make | run COMMAND [ARGUMENTS...] | wine|wineserver [ARGUMENTS...]" ;;
esac
