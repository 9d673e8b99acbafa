# Shared by scripts/run and scripts/test: installs what is missing, then builds.
# shellcheck shell=bash

TARVOLIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TARVOLIN_BUILD=${TARVOLIN_BUILD:-$TARVOLIN_ROOT/build}

BUILD_PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libx11-dev
    libxkbregistry-dev xkb-data)
RUN_PACKAGES=(fonts-dejavu-core fonts-liberation xdg-utils)
TEST_PACKAGES=(xvfb xdotool x11-xkb-utils x11-utils imagemagick)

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

# build_tarvolin [target...]: everything when no target is named.
build_tarvolin() {
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    local generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    if [ ! -f "$TARVOLIN_BUILD/CMakeCache.txt" ]; then
        cmake -S "$TARVOLIN_ROOT" -B "$TARVOLIN_BUILD" "${generator[@]}" >/dev/null
    fi
    cmake --build "$TARVOLIN_BUILD" --parallel "$(nproc)" "${targets[@]}"
}
