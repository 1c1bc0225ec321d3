# Sourced by the scripts here: installs the Debian packages that are missing.
ensure_packages() {
    local missing=()
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"
}

# The packages of the arguments that are not installed, one a line, each
# named once however many lists name it.
missing_packages() {
    local pkg
    for pkg in $(printf '%s\n' "$@" | awk '!seen[$0]++'); do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || echo "$pkg"
    done
}

# Installs the packages named, with what they need. Each failure returns at
# once, also where the caller's errexit does not reach (after || or &&).
install_packages() {
    echo "Installing: $*"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # A package of another architecture (wine32:i386) installs only once dpkg
    # knows that architecture; the update below then fetches its lists.
    local arch
    for arch in $(printf '%s\n' "$@" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
        dpkg --print-foreign-architectures | grep -qx "$arch" ||
            $sudo dpkg --add-architecture "$arch" || return
    done
    $sudo apt-get update -qq || return
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}

# The lists by purpose; each script installs the ones it needs.
# Building the client and the demo server; lld links the Linux builds
# (cmake/Linker.cmake).
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config lld qt6-base-dev libgl-dev fonts-dejavu-core)
# scripts/run.sh, beside the build: a CJK font for the Chinese texts, and ss
# to name a program that already holds the port.
RUN_PACKAGES=(fonts-noto-cjk iproute2)
# The tests and benchmarks: GoogleTest, Google Benchmark, the private X server
# and D-Bus session the screen-reader test runs in (xdpyinfo, from x11-utils,
# tells when that X server answers; xprop and xwininfo read the window), a
# real window manager for the test of the window's frame (openbox), clang
# with its sanitizer runtimes for the sanitizer build, and ccache for
# repeated builds; ip (iproute2) and Python for the tests' offline namespace
# and its name server (scripts/offline.sh).
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev
               python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus xvfb x11-utils openbox
               clang libclang-rt-dev ccache iproute2 python3)
# The one version of the formatter the code is formatted by and of the
# clang-tidy of the static checks: Debian 12 and Debian 13 both carry 22 in
# their security archives, and other versions format some lines otherwise.
LINT_LLVM_VERSION=22
# scripts/lint.sh: formatting, and the static checks with a clang-tidy that
# skips the system's headers (a third of clang-tidy 14's time here).
# The Windows sources are checked with the 64-bit Windows build's compile
# commands, which cmake makes with the mingw-w64 compiler, over its headers.
LINT_PACKAGES=("clang-format-$LINT_LLVM_VERSION" "clang-tidy-$LINT_LLVM_VERSION" cmake ninja-build g++-mingw-w64-x86-64-posix)
# scripts/package.sh: the icons rendered at install time, and the checks of
# the .deb it builds (appstream brings appstreamcli).
PACKAGE_PACKAGES=(librsvg2-bin lintian desktop-file-utils appstream)
# scripts/fuzz.sh: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-dev)
# scripts/test-windows.sh: the 32- and 64-bit Windows builds (mingw-w64 with
# posix threads), ImageMagick, which makes the program's icon resource from
# app/icons, Info-ZIP's zip, which packs each build's zip, msitools' wixl,
# which builds each build's installer, and libmsi's Python bindings
# (python3-gi, gir1.2-libmsi-1.0), which write the installer's package code
# and times that wixl takes from chance and the clock, Wine for both
# (wine32 is the i386 package), a CJK font that the Wine prefix maps the
# Windows font names to, the private X server the program's window runs in,
# and debootstrap, which makes the tree of the Wine that runs the 32-bit
# tests where the host's Wine runs no 32-bit programs (scripts/wow64-wine.sh).
WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix imagemagick zip
                  wixl python3-gi gir1.2-libmsi-1.0
                  wine64 wine32:i386 fonts-wqy-microhei xvfb x11-utils dbus debootstrap)
