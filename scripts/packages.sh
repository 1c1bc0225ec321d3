# Sourced by the scripts here: installs the Debian packages that are missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev fonts-dejavu-core
                libgtest-dev libgmock-dev libbenchmark-dev librsvg2-bin
                python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus xvfb xauth)
# scripts/lint.sh: formatting and static checks.
LINT_PACKAGES=(clang-format-14 clang-tidy-14)
# What scripts/package.sh needs to check the .deb it builds.
PACKAGE_PACKAGES=(lintian desktop-file-utils)
# scripts/fuzz.sh: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The Windows build of the client component and its run under Wine.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64)
