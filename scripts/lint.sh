#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says, then
# runs clang-tidy (checks in .clang-tidy) over the production sources in app/,
# ui/, client/ and server/ and their headers. Any finding fails the run.
# Usage: scripts/lint.sh [BUILD_DIR]
# BUILD_DIR (default build/ci) is a built tree: clang-tidy takes the compile
# commands from it and needs the Qt moc outputs generated there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${LINT_PACKAGES[@]}"
build=${1:-build/ci}
jobs=${LINT_JOBS:-$(nproc)}
root=$(pwd)

start=$SECONDS
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror

production="^$root/(app|ui|client|server)/[^/]*"
status=0
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet -header-filter="$production\.h\$" \
    "$production\.cpp\$" || status=$?
echo "Lint: $((SECONDS - start)) s"
exit "$status"
