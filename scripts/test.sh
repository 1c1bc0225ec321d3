#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once with
# warnings as errors (preset ci), followed by the lint (scripts/lint.sh), once
# more under AddressSanitizer and UndefinedBehaviorSanitizer (preset sanitize).
# Then builds the client component and its tests for Windows (preset mingw)
# and runs them under Wine, builds the .deb and checks it with lintian, and
# runs every fuzz target for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${LINT_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

jobs=$(nproc)

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
# The component, the server and their tests build without Qt: no Qt include
# path reaches them here, and the Windows build below has no Qt at all.
scripts/check-qt-free.sh build/ci/compile_commands.json
# Formatting of every file, clang-tidy over the production sources.
scripts/lint.sh build/ci

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# Windows: a Wine prefix of its own in a temporary folder, gone at the end
# together with the Wine server that serves it.
windows_start=$SECONDS
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tcpclient-wine.XXXXXX")
export WINEPREFIX
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
cmake --preset mingw
cmake --build --preset mingw -j "$jobs"
scripts/wine-run.sh wineboot --init
ctest --preset mingw -j "$jobs"
echo "Left out under Wine (see scripts/wine-run.sh):"
grep -A100 '^excluded=(' scripts/wine-run.sh | sed -n '2,/^)/p' | grep -v '^)' | grep -v '#' || true
echo "Windows step: $((SECONDS - windows_start)) s"

bash scripts/package.sh

# Then every fuzz target for a short fixed time; a crash fails the run.
bash scripts/fuzz.sh
