#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says, then
# runs clang-tidy (checks in .clang-tidy) over the production sources in app/,
# ui/, ui/qt/, client/ and server/ that the build compiles, and their headers.
# Any finding fails the run, and so does a run that found no file to check.
# Usage: scripts/lint.sh [BUILD_DIR]
# BUILD_DIR (default build/ci) is a built tree: clang-tidy takes the compile
# commands from it and needs the Qt moc outputs generated there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${LINT_PACKAGES[@]}"
build=${1:-build/ci}
jobs=${LINT_JOBS:-$(nproc)}

start=$SECONDS
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror

# The source folder as the build recorded it, so the paths in its compile
# commands start with it whatever this checkout's path looks like.
root=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[ -n "$root" ] || { echo "lint.sh: $build is not a configured build" >&2; exit 1; }

# A path as a regular expression that matches it alone: every character that
# means something in a regular expression (extended POSIX or Python) escaped.
literal() { sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1"; }

files=()
while IFS= read -r file; do
    [[ ${file#"$root"/} =~ ^(app|ui|ui/qt|client|server)/[^/]*\.cpp$ ]] && files+=("$file")
done < <(sed -n 's/^ *"file": *"\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
    echo "lint.sh: no production source of $root in $build/compile_commands.json" >&2
    exit 1
fi

patterns=()
for file in "${files[@]}"; do patterns+=("^$(literal "$file")\$"); done
headers="^$(literal "$root")/(app|ui|ui/qt|client|server)/[^/]*\.h\$"
status=0
run-clang-tidy-22 -p "$build" -j "$jobs" -quiet -hide-progress -header-filter="$headers" "${patterns[@]}" ||
    status=$?
echo "Lint: clang-tidy over ${#files[@]} files, $((SECONDS - start)) s"
exit "$status"
