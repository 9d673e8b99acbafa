# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts: installs what is missing, then builds.
# shellcheck shell=bash
# shellcheck disable=SC2034 # the package lists are for the scripts that source this file

TARVOLIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)
TARVOLIN_BUILD=${TARVOLIN_BUILD:-$TARVOLIN_ROOT/build}
# The sanitizer and fuzzing builds each keep a folder of their own.
TARVOLIN_SANITIZE_BUILD=${TARVOLIN_SANITIZE_BUILD:-$TARVOLIN_ROOT/build-sanitize}
TARVOLIN_FUZZ_BUILD=${TARVOLIN_FUZZ_BUILD:-$TARVOLIN_ROOT/build-fuzz}

BUILD_PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev libgl-dev libx11-dev
    libxkbcommon-dev libxkbcommon-x11-dev xkb-data python3-markdown)
RUN_PACKAGES=(fonts-dejavu-core fonts-liberation xdg-utils)
# scripts/package: Debian's package tools, go-md2man for the man page, and the checkers
# of the package (lintian) and of its software-centre entry (appstreamcli).
PACKAGE_PACKAGES=(dpkg-dev debhelper go-md2man lintian appstream)
TEST_PACKAGES=(xvfb xdotool x11-xkb-utils x11-xserver-utils x11-utils imagemagick
    desktop-file-utils unicode-data openbox libxkbregistry-dev dbus-daemon dbus-bin at-spi2-core
    python3-gi gir1.2-atspi-2.0 qt6-gtk-platformtheme xsettingsd "${PACKAGE_PACKAGES[@]}")
# libFuzzer comes with clang's runtime libraries; llvm-14 has the symbolizer for reports.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm-14)
# scripts/bench: the launcher it compares with, what its start-up watcher needs, the
# window manager of the summons benchmark, and xdpyinfo, which start_xvfb waits with.
BENCH_PACKAGES=(xvfb x11-utils rofi libxdamage-dev openbox xdotool)

# say TEXT...: a message for the person at the terminal, on standard error; SAY_TAG,
# when set, goes in brackets before it (the end-to-end tests set their name).
say() {
    if [ -n "${SAY_TAG:-}" ]; then
        printf '[%s] %s\n' "$SAY_TAG" "$*" >&2
    else
        printf '%s\n' "$*" >&2
    fi
}

missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            printf '%s\n' "$package"
        fi
    done
}

# install_packages PACKAGE...: installs those that are missing, and nothing when none
# is. Only that step needs root: the scripts run as the person who uses them, and call
# sudo for it alone.
install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    local runner=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            runner=(sudo)
        else
            say "These Debian packages are missing: ${missing[*]}"
            say "Install them as root (apt-get install ${missing[*]}), then run $(basename "$0") again."
            exit 1
        fi
    fi
    say "Installing the missing Debian packages${runner[*]:+ with sudo}: ${missing[*]}"
    apt_get_waiting "${runner[@]}" -- update -qq
    apt_get_waiting "${runner[@]}" -- install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# apt_get_waiting [RUNNER...] -- APT_GET_ARGUMENT...: runs apt-get (through RUNNER, sudo
# say). While another package manager holds one of apt's or dpkg's locks (an update
# running in the background, another terminal's install), it waits for it, up to
# TARVOLIN_APT_WAIT seconds (600 by default), saying once what it waits for, and then
# fails with a message of its own instead of apt's lock error.
apt_get_waiting() {
    local runner=()
    while [ "$1" != -- ]; do
        runner+=("$1")
        shift
    done
    shift
    local wait=${TARVOLIN_APT_WAIT:-600} errors status said='' patience=0
    local deadline=$((SECONDS + wait))
    errors=$(mktemp)
    while :; do
        status=0
        # The first try fails at once on a lock, so that the message comes first; then
        # apt waits for dpkg's lock by itself (DPkg::Lock::Timeout), a while at a time.
        # For the lock of the package lists and of the download folder it has no such
        # option: the loop waits for those. The messages are apt's English ones, which
        # the loop recognises.
        "${runner[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C LANGUAGE= \
            apt-get -o "DPkg::Lock::Timeout=$patience" "$@" 2>"$errors" || status=$?
        if [ "$status" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return "$status"
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            sed 's/^/    /' "$errors" >&2
            rm -f "$errors"
            say "Another package manager still holds apt's lock after ${wait} s (see above)."
            say "Let it finish (or set TARVOLIN_APT_WAIT to wait longer), then run $(basename "$0") again."
            exit 1
        fi
        if [ -z "$said" ]; then
            say "Another package manager is busy: $(grep -m1 -oE '(Could not get lock|Unable to lock|Unable to acquire)[^,]*' "$errors")."
            say "Waiting for it to finish (up to ${wait} s) ..."
            said=1
        fi
        patience=$((deadline - SECONDS))
        [ "$patience" -le 20 ] || patience=20
        [ "$patience" -ge 1 ] || patience=1
        sleep 2
    done
}

# check_build_folder DIR: refuses a build folder that is not this clone's own, before
# CMake half-uses it: one made by another user (scripts/run under root, say), one
# holding files of another user, or one configured for another copy of the sources.
check_build_folder() {
    local build=$1 problem='' stranger cached_source
    if [ -L "$build" ] || { [ -e "$build" ] && [ ! -d "$build" ]; }; then
        problem="it is not a folder"
    elif [ -d "$build" ]; then
        # An unreadable corner counts as a stranger's too.
        stranger=$(find "$build" ! -user "$(id -u)" -print -quit 2>/dev/null) || stranger=${stranger:-$build}
        if [ -n "$stranger" ]; then
            problem="$stranger belongs to $(stat -c %U "$stranger" 2>/dev/null || echo 'another user'), not to you ($(id -un))"
        elif [ ! -w "$build" ]; then
            problem="you cannot write to it"
        elif [ -f "$build/CMakeCache.txt" ]; then
            cached_source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$build/CMakeCache.txt")
            if [ -n "$cached_source" ] && [ "$(cd "$cached_source" 2>/dev/null && pwd -P)" != "$TARVOLIN_ROOT" ]; then
                problem="it was configured for the sources in $cached_source, not for $TARVOLIN_ROOT"
            fi
        fi
    fi
    [ -z "$problem" ] && return 0
    say "Cannot build in $build: $problem."
    say "It is not this copy's own build folder. Remove it (rm -rf '$build', with sudo if it"
    say "is root's) and run $(basename "$0") again, as yourself; or set TARVOLIN_BUILD to another folder."
    exit 1
}

# cache_differs BUILD_DIR CMAKE_OPTION...: true when the folder's cache lacks one of the
# -DNAME[:TYPE]=VALUE options or holds another value for it.
cache_differs() {
    local cache=$1/CMakeCache.txt option name line
    shift
    for option in "$@"; do
        case $option in
        -D*=*)
            name=${option#-D}
            name=${name%%=*}
            name=${name%%:*}
            line=$(grep -m1 "^$name:[A-Z]*=" "$cache") || return 0
            [ "${line#*=}" = "${option#*=}" ] || return 0
            ;;
        *) return 0 ;; # an option that the cache does not show: always passed on
        esac
    done
    return 1
}

# configure_and_build BUILD_DIR [CMAKE_OPTION...] [-- TARGET...]: configures the folder
# when it has never been configured or when an option differs from its cache, then
# builds the targets (everything when none is named).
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
    check_build_folder "$build"
    # A cache without build files is what a configure cut short leaves behind.
    if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
        rm -f "$build/CMakeCache.txt"
    fi
    local generator=()
    if [ ! -f "$build/CMakeCache.txt" ]; then
        command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    fi
    if [ ! -f "$build/CMakeCache.txt" ] || cache_differs "$build" "${options[@]}"; then
        if ! cmake -S "$TARVOLIN_ROOT" -B "$build" "${generator[@]}" "${options[@]}" >/dev/null; then
            # A cache left by a failed configure would make the next run skip it.
            rm -f "$build/CMakeCache.txt"
            say "CMake could not configure $build (see above)."
            exit 1
        fi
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
