#!/usr/bin/env bash
# The static checks. Checks that every tracked C++ file is formatted as
# .clang-format says and that no Qt include path reaches the code that must
# build without Qt (scripts/check-qt-free.sh), then runs clang-tidy (checks
# in .clang-tidy) over the production sources in app/, ui/, ui/qt/, client/
# and server/ that the Linux build compiles, and over the ones in app/,
# app/win32/, ui/, ui/win32/ and client/ that only the 64-bit Windows build
# compiles, each with its headers. Any finding fails the run, and so does a
# run that found no file to check.
# Usage: scripts/lint.sh
# The compile commands come from two trees this script configures and never
# builds, each with one compile a source where the presets compile batches
# (unity builds): build/ci-lint (preset ci) and build/win64-lint (preset
# win64). No production source includes anything a build generates, and
# clang-tidy parsing each source alone also fails on a source that lacks an
# include a batch gave it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${LINT_PACKAGES[@]}"
build=build/ci-lint
windows_build=build/win64-lint
jobs=${LINT_JOBS:-$(nproc)}

start=$SECONDS
git ls-files -z '*.cpp' '*.h' | xargs -0 "clang-format-$LINT_LLVM_VERSION" --dry-run --Werror

# Configures a tree from a preset, one compile a source; its output in a log
# beside it, shown when it fails.
configure() {
    local preset=$1 tree=$2
    shift 2
    cmake --preset "$preset" -B "$tree" -DCMAKE_UNITY_BUILD=OFF "$@" >"$tree.log" 2>&1 || {
        cat "$tree.log" >&2
        return 1
    }
}
mkdir -p build
configure ci "$build" -DBUILD_BENCHMARKS=OFF
configure win64 "$windows_build"
scripts/check-qt-free.sh "$build/compile_commands.json"

# The source folder as a build recorded it, so the paths in its compile
# commands start with it whatever this checkout's path looks like.
root_of() {
    local root
    root=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt")
    [ -n "$root" ] || { echo "lint.sh: $1 is not a configured build" >&2; return 1; }
    echo "$root"
}
linux_root=$(root_of "$build")
windows_root=$(root_of "$windows_build")

# A path as a regular expression that matches it alone: every character that
# means something in a regular expression (extended POSIX or Python) escaped.
literal() { sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1"; }

# The sources of a build's compile commands, one a line, relative to its
# source folder.
sources() {
    local build=$1 root=$2 file
    sed -n 's/^ *"file": *"\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u |
        while IFS= read -r file; do echo "${file#"$root"/}"; done
}

# clang-tidy over the given sources (relative paths) of a build, and the
# headers in the given folders.
tidy() {
    local build=$1 root=$2 folders=$3 file patterns=()
    shift 3
    for file in "$@"; do patterns+=("^$(literal "$root/$file")\$"); done
    "run-clang-tidy-$LINT_LLVM_VERSION" -p "$build" -j "$jobs" -quiet -hide-progress \
        -header-filter="^$(literal "$root")/($folders)/[^/]*\.h\$" "${patterns[@]}"
}

linux_folders="app|ui|ui/qt|client|server"
windows_folders="app|app/win32|ui|ui/win32|client"
linux=()
declare -A in_linux=()
while IFS= read -r file; do
    [[ $file =~ ^($linux_folders)/[^/]*\.cpp$ ]] || continue
    linux+=("$file")
    in_linux[$file]=1
done < <(sources "$build" "$linux_root")
# The sources both builds compile are checked once, in the Linux build.
windows=()
while IFS= read -r file; do
    [[ $file =~ ^($windows_folders)/[^/]*\.cpp$ && -z ${in_linux[$file]:-} ]] && windows+=("$file")
done < <(sources "$windows_build" "$windows_root")
if [ ${#linux[@]} -eq 0 ] || [ ${#windows[@]} -eq 0 ]; then
    echo "lint.sh: no production source in $build or in $windows_build" >&2
    exit 1
fi

status=0
tidy "$build" "$linux_root" "$linux_folders" "${linux[@]}" || status=$?
tidy "$windows_build" "$windows_root" "$windows_folders" "${windows[@]}" || status=$?
echo "Lint: clang-tidy over ${#linux[@]} Linux files ($build) and ${#windows[@]} Windows files" \
    "($windows_build), $((SECONDS - start)) s"
echo "Lint: the Windows files: ${windows[*]}"
exit "$status"
