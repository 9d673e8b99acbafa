# Shared by the scripts: installs what is missing, then builds.
# shellcheck shell=bash

TARVOLIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TARVOLIN_BUILD=${TARVOLIN_BUILD:-$TARVOLIN_ROOT/build}
# The sanitizer and fuzzing builds each keep a folder of their own.
TARVOLIN_SANITIZE_BUILD=${TARVOLIN_SANITIZE_BUILD:-$TARVOLIN_ROOT/build-sanitize}
TARVOLIN_FUZZ_BUILD=${TARVOLIN_FUZZ_BUILD:-$TARVOLIN_ROOT/build-fuzz}

BUILD_PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libx11-dev
    libxkbcommon-dev xkb-data python3-markdown)
RUN_PACKAGES=(fonts-dejavu-core fonts-liberation xdg-utils)
TEST_PACKAGES=(xvfb xdotool x11-xkb-utils x11-utils imagemagick desktop-file-utils unicode-data
    openbox libxkbregistry-dev)
# libFuzzer comes with clang's runtime libraries; llvm-14 has the symbolizer for reports.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm-14)
# scripts/bench: the launcher it compares with, what its start-up watcher needs, and
# the window manager of the summons benchmark.
BENCH_PACKAGES=(xvfb rofi libxdamage-dev openbox xdotool x11-utils)

say() { printf '%s\n' "$*" >&2; }

missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$package"
        fi
    done
}

install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    say "Installing: ${missing[*]}"
    local runner=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            runner=(sudo)
        else
            say "These Debian packages are missing: ${missing[*]}"
            say "Install them as root (apt-get install ${missing[*]}) or run this script as root."
            exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${runner[@]}" apt-get update -qq
    "${runner[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build BUILD_DIR [CMAKE_OPTION...] [-- TARGET...]: configures the folder the
# first time, then builds the targets (everything when none is named).
configure_and_build() {
    local build=$1
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    [ $# -gt 0 ] && targets=(--target "$@")
    local generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$TARVOLIN_ROOT" -B "$build" "${generator[@]}" "${options[@]}" >/dev/null
    fi
    cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
}

# build_tarvolin [target...]: everything when no target is named.
build_tarvolin() {
    configure_and_build "$TARVOLIN_BUILD" -- "$@"
}

# The whole suite with AddressSanitizer and UndefinedBehaviorSanitizer.
build_sanitized() {
    configure_and_build "$TARVOLIN_SANITIZE_BUILD" -DTARVOLIN_SANITIZE=ON
}

# The fuzz targets, built by clang with libFuzzer.
build_fuzzers() {
    CC=clang CXX=clang++ configure_and_build "$TARVOLIN_FUZZ_BUILD" -DTARVOLIN_FUZZ=ON -- fuzzers
}
