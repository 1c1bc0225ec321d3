#!/usr/bin/env bash
# Fails when a Qt include path reaches the code that must build without Qt:
# client/, server/ and their tests, the test support they share, the window
# and its handlers in ui/ itself (not its Qt kit in ui/qt/) with the rules
# the kits share, the core both shells share (appcore in app/), and their
# tests. Reads the compile_commands.json of a build that has the window in
# it.
set -euo pipefail
commands=${1:?usage: check-qt-free.sh BUILD_DIR/compile_commands.json}
root=$(cd "$(dirname "$0")/.." && pwd)

awk -v root="$root" '
    /"command":/ { command = $0 }
    /"file":/ {
        file = $0
        sub(/.*"file": *"/, "", file)
        sub(/".*/, "", file)
        rel = substr(file, length(root) + 2)
        if ((rel ~ /^(client|server|tests\/client|tests\/server|tests\/support|tests\/appcore|tests\/faces)\// ||
             rel ~ /^ui\/[^\/]+$/ || rel ~ /^app\/(apptitle|lowercase|errortext|formstart)\.cpp$/ ||
             rel ~ /^tests\/ui\/(form|commandanswer)_test\.cpp$/) &&
            command ~ /[Qq][Tt]6|QtCore|QtWidgets/) {
            print "Qt reaches " rel
            bad = 1
        }
        checked += rel ~ /^(client|server)\//
    }
    END {
        if (checked == 0) { print "no client/ or server/ sources in " ARGV[1]; exit 1 }
        exit bad
    }
' "$commands"
