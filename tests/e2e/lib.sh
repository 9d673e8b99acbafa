# SPDX-License-Identifier: GPL-3.0-or-later
# Shared harness of the end-to-end tests: runs a copy of the real program in its
# own Xvfb, drives it with xdotool as a person would, and reads what it did from
# a stand-in xdg-open, from its files and from screenshots.
# shellcheck shell=bash
#
# A test script sources this file, calls e2e_init "$@" and then the e2e_* steps.
# Any failed check calls fail, which ends the script non-zero; Xvfb and the
# program are stopped on every way out.

set -euo pipefail

E2E_NAME=$(basename "$0" .sh)
# say and start_xvfb are the scripts' own; every message carries the test's name.
# shellcheck source=../../scripts/lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
# shellcheck source=../../scripts/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"
SAY_TAG=$E2E_NAME

# Window-relative points of the window at the design size (1200 x 680): the
# middle of each button, and a spot of bare title bar that is no button.
declare -rA E2E_AT=(
    [edit]="71 20" [color]="213 20" [folder]="355 20" [page]="497 20" [help]="603 20"
    [bare]="780 20" [zoomout]="951 20" [zoomin]="1022 20" [minimise]="1093 20" [close]="1164 20"
    [indicator]="35 60" [clear]="106 60" [go]="177 60" [query]="700 60"
)

E2E_OTHER_PIDS=()
E2E_HELD=
E2E_BUS_PID=
E2E_PROGRAM_PID=
E2E_PROGRAM_STATUS=
E2E_WID=
E2E_STEP=0

fail() {
    printf '[%s] FAIL: %s\n' "$E2E_NAME" "$*" >&2
    exit 1
}

# e2e_init PROGRAM: checks the tools, makes the temporary home and the stand-in
# xdg-open, and arms the clean-up.
e2e_init() {
    [ $# -ge 1 ] || fail "usage: $0 <path of the tarvolin executable>"
    E2E_PROGRAM=$(realpath "$1")
    [ -x "$E2E_PROGRAM" ] || fail "no executable program at $1"

    local tool package missing=()
    for tool in Xvfb:xvfb xdotool:xdotool setxkbmap:x11-xkb-utils xmodmap:x11-xserver-utils \
        xwininfo:x11-utils xdpyinfo:x11-utils dbus-daemon:dbus-daemon \
        import:imagemagick convert:imagemagick compare:imagemagick iconv:libc-bin; do
        package=${tool#*:}
        command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool%%:*} (Debian package $package)")
    done
    [ ${#missing[@]} -eq 0 ] || fail "missing tools: ${missing[*]}; scripts/test installs them"

    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tarvolin-e2e.XXXXXX")
    E2E_TMP=$(cd "$E2E_TMP" && pwd -P)
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # Screenshots go to E2E_ARTEFACTS (CTest sets it to this folder of the
    # build), else to the build's own folder beside bin/, else to a kept folder.
    if [ -z "${E2E_ARTEFACTS:-}" ]; then
        E2E_ARTEFACTS=$(dirname "$(dirname "$E2E_PROGRAM")")/tests/e2e
        [ -d "$E2E_ARTEFACTS" ] || E2E_ARTEFACTS=${TMPDIR:-/tmp}/tarvolin-e2e-artefacts
    fi
    mkdir -p "$E2E_ARTEFACTS" || fail "cannot create the folder for screenshots $E2E_ARTEFACTS"
    rm -f "$E2E_ARTEFACTS/$E2E_NAME"-*.png

    # Nothing of the caller's desktop session reaches the program.
    export HOME=$E2E_TMP/home
    export XDG_RUNTIME_DIR=$E2E_TMP/runtime
    export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS XAUTHORITY
    export LC_ALL=C.UTF-8
    e2e_start_session_bus

    # The stand-in records each target followed by a NUL, any call that does not
    # carry exactly one argument, and a variable meant only for the toolkit's start.
    E2E_RECORD=$E2E_TMP/opened.record
    mkdir -p "$E2E_TMP/bin"
    cat >"$E2E_TMP/bin/xdg-open" <<EOF
#!/bin/sh
ulimit -f unlimited 2>/dev/null
[ \$# -eq 1 ] || echo "xdg-open called with \$# arguments" >>'$E2E_RECORD.errors'
[ -z "\${GDK_GL+set}" ] || echo "xdg-open was given the toolkit's GDK_GL" >>'$E2E_RECORD.errors'
printf '%s\\0' "\$1" >>'$E2E_RECORD'
EOF
    chmod +x "$E2E_TMP/bin/xdg-open"
    export PATH=$E2E_TMP/bin:$PATH
}

# e2e_start_session_bus: a D-Bus session bus of the test's own, as a desktop session
# has, started in the test's home and ended by the clean-up. Without one, the program's
# D-Bus connection would launch a bus by itself (with dbus-x11 installed), which leaves
# files in the home and outlives the test. Services the bus starts on demand (the
# accessibility bus) get the test's environment; a test that needs DISPLAY there passes
# it on with dbus-update-activation-environment once the X server runs.
e2e_start_session_bus() {
    local address=$E2E_TMP/bus.address
    : >"$address"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        --print-address=3 3>"$address" >"$E2E_TMP/bus.log" 2>&1 &
    e2e_track $!
    E2E_BUS_PID=$!
    e2e_wait 15 "the session bus to start" e2e_bus_started "$address"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$address")
    export DBUS_SESSION_BUS_ADDRESS
}

e2e_bus_started() {
    e2e_alive "$E2E_BUS_PID" || fail "the session bus ended at its start: $(cat "$E2E_TMP/bus.log")"
    grep -q . "$1"
}

e2e_cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [ "$status" -ne 0 ] && [ -n "$XVFB_PID" ] && e2e_alive "$XVFB_PID"; then
        import -display "$DISPLAY" -window root "$E2E_ARTEFACTS/$E2E_NAME-failure.png" 2>/dev/null &&
            say "screen at the failure: $E2E_ARTEFACTS/$E2E_NAME-failure.png"
    fi
    [ -z "$E2E_PROGRAM_PID" ] || kill -- "-$E2E_PROGRAM_PID" 2>/dev/null || true
    e2e_stop_pid "$E2E_PROGRAM_PID"
    local pid
    for pid in "${E2E_OTHER_PIDS[@]}"; do
        e2e_stop_pid "$pid"
    done
    # A test's own clean-up, once the program is gone (unmounting, say).
    if declare -F e2e_local_cleanup >/dev/null; then
        e2e_local_cleanup || true
    fi
    if [ "$status" -ne 0 ] && [ -s "${E2E_TMP:-/nonexistent}/program.log" ]; then
        say "program output:"
        sed 's/^/    /' "$E2E_TMP/program.log" >&2
    fi
    stop_xvfb
    [ -n "${E2E_TMP:-}" ] && [ -z "${E2E_KEEP:-}" ] && rm -rf "$E2E_TMP"
    exit "$status"
}

# Stops one process this harness started: politely, then for sure.
e2e_stop_pid() {
    local pid=$1 _
    [ -n "$pid" ] || return 0
    if e2e_alive "$pid"; then
        kill "$pid" 2>/dev/null || true
    fi
    for _ in $(seq 30); do
        e2e_alive "$pid" || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# e2e_wait SECONDS WHAT COMMAND...: polls the command until it succeeds.
e2e_wait() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.1
    done
}

# e2e_start_xvfb [LAYOUTS]: a fresh X server on a free display, 1920 x 1080 at
# 96 dpi, no window manager; LAYOUTS (e.g. us,de,ru) set its keyboard layouts.
# shellcheck disable=SC2120 # the layouts are optional
e2e_start_xvfb() {
    start_xvfb "$E2E_TMP" -screen 0 1920x1080x24 -dpi 96
    if [ $# -ge 1 ]; then
        setxkbmap -display "$DISPLAY" -layout "$1" || fail "setxkbmap could not set the layouts $1"
    fi
    # The pointer starts off the window's place, so no panel starts hovered.
    xdotool mousemove 1 1
    say "Xvfb on $DISPLAY"
}

# e2e_track PID: another process of the test, which the clean-up ends too.
e2e_track() {
    E2E_OTHER_PIDS+=("$1")
}

# e2e_start_window_manager: openbox on the test's display, for the tests that need
# minimising, restoring and activating windows as on a desktop; waits until it
# manages the screen.
e2e_start_window_manager() {
    command -v openbox >/dev/null 2>&1 || fail "missing tool: openbox (Debian package openbox); scripts/test installs it"
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    e2e_track $!
    e2e_wait 10 "the window manager to start" e2e_window_manager_running
    say "openbox manages $DISPLAY"
}

e2e_window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# e2e_start_other_program GEOMETRY: a window of another program (xmessage) at the X
# geometry given, as the user's desktop has; waits until it shows and sets E2E_OTHER_WID.
e2e_start_other_program() {
    xmessage -geometry "$1" "another program" >/dev/null 2>&1 &
    e2e_track $!
    E2E_OTHER_WID=
    e2e_wait 10 "another program's window" e2e_other_program_shown
}

e2e_other_program_shown() {
    E2E_OTHER_WID=$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -1)
    [ -n "$E2E_OTHER_WID" ]
}

# e2e_program_dir [NAME]: a fresh folder (named NAME, "program" by default) holding
# a copy of the executable and of the window module beside it; prints it.
e2e_program_dir() {
    local dir=$E2E_TMP/${1:-program}
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$E2E_PROGRAM" "$dir/tarvolin"
    cp "$(dirname "$E2E_PROGRAM")/tarvolin-window.so" "$dir/"
    printf '%s\n' "$dir"
}

# xdotool matches names without regard to letter case; the help box is titled
# "tarvolin", so the name is compared exactly.
e2e_window_shown() {
    local id
    E2E_WID=
    for id in $(xdotool search --onlyvisible --name '^Tarvolin$' 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Tarvolin ]; then
            E2E_WID=$id
            return 0
        fi
    done
    return 1
}

# A child that ended stays a zombie until it is waited for: that is not alive.
e2e_alive() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "${state%% *}" != Z ]
}

e2e_program_running() {
    [ -n "$E2E_PROGRAM_PID" ] && e2e_alive "$E2E_PROGRAM_PID"
}

# e2e_start_program DIR: runs DIR/tarvolin, waits for its window and for the
# start-up sequence, which ends by showing the keyboard layout tag.
e2e_start_program() {
    e2e_start_window "$1"
    e2e_wait 10 "the start-up sequence to show the layout tag" e2e_indicator_has_text
}

# e2e_start_window DIR: runs DIR/tarvolin and waits for its window only, for a
# start-up that is meant to stop before the layout tag.
e2e_start_window() {
    local dir=$1 limit=()
    # E2E_FILE_SIZE_LIMIT (bytes): no file the program writes may grow past it, as
    # on a full disk; a write beyond it fails with EFBIG instead of a signal.
    # Only the soft limit is lowered: the stand-in xdg-open lifts it for its record.
    [ -z "${E2E_FILE_SIZE_LIMIT:-}" ] || limit=(prlimit "--fsize=$E2E_FILE_SIZE_LIMIT:unlimited")
    # A session of its own, so that the clean-up can end it with anything it
    # started.
    (
        cd / || exit 1
        [ ${#limit[@]} -eq 0 ] || trap '' XFSZ
        exec "${limit[@]}" setsid "$dir/tarvolin"
    ) >"$E2E_TMP/program.log" 2>&1 &
    E2E_PROGRAM_PID=$!
    local deadline=$((SECONDS + 20))
    until e2e_window_shown; do
        e2e_program_running || fail "the program ended before showing its window"
        [ "$SECONDS" -lt "$deadline" ] || fail "no visible window named Tarvolin within 20s"
        sleep 0.1
    done
    e2e_geometry
    say "window $E2E_WID at $E2E_X,$E2E_Y size ${E2E_W}x$E2E_H"
}

e2e_indicator_has_text() {
    local shot=$E2E_TMP/probe.png
    import -window root "$shot"
    [ "$(convert "$shot" -crop "51x20+$((E2E_X + 10))+$((E2E_Y + 50))" -format %k info:)" -gt 1 ]
}

# e2e_geometry: E2E_X, E2E_Y, E2E_W, E2E_H of the window, in screen pixels.
e2e_geometry() {
    # shellcheck disable=SC2034 # SCREEN and WINDOW come along unused
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$E2E_WID")"
    E2E_X=$X E2E_Y=$Y E2E_W=$WIDTH E2E_H=$HEIGHT
}

e2e_geometry_is() {
    e2e_geometry
    [ "$E2E_X,$E2E_Y ${E2E_W}x$E2E_H" = "$1,$2 ${3}x$4" ]
}

# e2e_expect_geometry X Y W H WHEN: waits up to 5 s for the window to get there.
e2e_expect_geometry() {
    local deadline=$((SECONDS + 5))
    until e2e_geometry_is "$1" "$2" "$3" "$4"; do
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "$5: window expected at $1,$2 size ${3}x$4, got $E2E_X,$E2E_Y size ${E2E_W}x$E2E_H"
        sleep 0.1
    done
}

# Points are window-relative; a name of E2E_AT stands for its point.
e2e_point() {
    if [ $# -eq 1 ]; then
        [ -n "${E2E_AT[$1]:-}" ] || fail "no point named $1"
        # shellcheck disable=SC2086
        set -- ${E2E_AT[$1]}
    fi
    printf '%d %d\n' "$((E2E_X + $1))" "$((E2E_Y + $2))"
}

# e2e_settle SECONDS: time for the program to answer input whose effect shows only
# in its own pixels (a hover, a repaint); nothing outside the program tells when it
# is done. Steps that can wait for a condition (a window, a file, an xdg-open call,
# the end of the program) wait for it instead.
e2e_settle() {
    sleep "$1"
}

# e2e_move X Y | e2e_move NAME: the X server handles the motion before any later
# input, so a click that follows lands there; the pause is for the hover.
e2e_move() {
    # shellcheck disable=SC2046
    xdotool mousemove $(e2e_point "$@")
    e2e_settle 0.15
}

# e2e_click [-b BUTTON] X Y | NAME: a press and release, as a person clicks.
e2e_click() {
    local button=1
    if [ "$1" = -b ]; then
        button=$2
        shift 2
    fi
    e2e_move "$@"
    xdotool click "$button"
    e2e_settle 0.3
}

# e2e_drag X Y DX DY: press the left button at a window point, move the pointer
# by DX,DY in five steps, release.
e2e_drag() {
    local x y step
    read -r x y < <(e2e_point "$1" "$2")
    xdotool mousemove "$x" "$y"
    e2e_settle 0.15
    xdotool mousedown 1
    e2e_settle 0.1
    # Each step a motion event of its own, as a hand makes them.
    for step in 1 2 3 4 5; do
        xdotool mousemove $((x + $3 * step / 5)) $((y + $4 * step / 5))
        e2e_settle 0.05
    done
    xdotool mouseup 1
    e2e_settle 0.3
}

# e2e_keyboard_holds TEXT...: gives each character of the TEXTs that the keyboard has no
# key for (é, ï, п, ...) a spare key of its own, in the X server's keyboard map, typed
# with no modifier. It must run before the program starts (and after any setxkbmap),
# so that the program reads the map once, whole. e2e_type types only what the map holds.
#
# Why: for a character with no key, xdotool binds it to a spare key for the moment of
# the press and puts the key back right after it. The program reads the changed map
# when it gets round to it; on a loaded machine that is after the put-back, and the
# character is lost ("café" arrives as "caf").
e2e_keyboard_holds() {
    [ -z "$E2E_PROGRAM_PID" ] || fail "e2e_keyboard_holds must run before the program starts"
    local text char code spare=() changes=() i
    # Spare keys: those with no symbol, from the top; keycode 8, the lowest, stays
    # for xdotool.
    mapfile -t spare < <(xmodmap -pke | awk 'NF == 3 && $2 > 8 { print $2 }' | sort -rn)
    for text in "$@"; do
        for ((i = 0; i < ${#text}; i++)); do
            char=${text:i:1}
            code=$(printf '%d' "'$char")
            [ "$code" -ge 128 ] || continue
            case $E2E_HELD in *"$char"*) continue ;; esac
            [ ${#spare[@]} -gt 0 ] || fail "no spare key left for \"$char\""
            changes+=(-e "keycode ${spare[0]} = $(printf 'U%04X' "$code")")
            spare=("${spare[@]:1}")
            E2E_HELD+=$char
        done
    done
    [ ${#changes[@]} -eq 0 ] || xmodmap "${changes[@]}" || fail "xmodmap could not give keys to \"$E2E_HELD\""
}

# e2e_type TEXT: typed key by key, as a person types; every character not on the
# keyboard must have been given a key by e2e_keyboard_holds first.
e2e_type() {
    local i char
    for ((i = 0; i < ${#1}; i++)); do
        char=${1:i:1}
        if [ "$(printf '%d' "'$char")" -ge 128 ]; then
            case $E2E_HELD in
            *"$char"*) ;;
            *) fail "no key for \"$char\" of \"$1\": give it one with e2e_keyboard_holds before the program starts" ;;
            esac
        fi
    done
    xdotool type --delay 60 -- "$1"
    e2e_settle 0.3
}

e2e_key() {
    xdotool key --delay 60 "$@"
    e2e_settle 0.3
}

# e2e_screenshot NAME: the whole screen, kept as an artefact; its path in E2E_SHOT.
e2e_screenshot() {
    E2E_STEP=$((E2E_STEP + 1))
    E2E_SHOT=$(printf '%s/%s-%02d-%s.png' "$E2E_ARTEFACTS" "$E2E_NAME" "$E2E_STEP" "$1")
    import -window root "$E2E_SHOT" || fail "could not take a screenshot"
}

# e2e_pixel SHOT X Y: "r,g,b" of the window-relative point in a screenshot.
e2e_pixel() {
    convert "$1" -crop "1x1+$((E2E_X + $2))+$((E2E_Y + $3))" -depth 8 \
        -format '%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]' info:
}

# e2e_expect_pixel SHOT X Y R,G,B WHAT: while the pixel differs, the screen is
# taken again into SHOT, for up to 5 s, so a slow repaint is no failure.
e2e_expect_pixel() {
    local got deadline=$((SECONDS + 5))
    got=$(e2e_pixel "$1" "$2" "$3")
    while [ "$got" != "$4" ]; do
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "$5: pixel at window point $2,$3 expected RGB($4), got RGB($got) (see $1)"
        sleep 0.2
        import -window root "$1"
        got=$(e2e_pixel "$1" "$2" "$3")
    done
}

# e2e_crop SHOT X Y W H OUT: a window-relative rectangle of a screenshot.
e2e_crop() {
    convert "$1" -crop "${4}x$5+$((E2E_X + $2))+$((E2E_Y + $3))" +repage "$6"
}

# Number of pixels that differ between two pictures of the same size.
e2e_pixels_differing() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

# --- reading the keyboard layout tag ----------------------------------------
# A caption cannot be read from outside the program, so the tag is read from the
# screen: the indicator's text, cut to its ink, is compared with each candidate
# tag drawn by ImageMagick in the font that fontconfig gives for the search
# bar's "Courier New", scaled to the same box. The closest candidate is the
# reading. The tags differ in both letters, so a font that only resembles the
# program's still reads right; the tests add exact comparisons between readings
# of the same run.

E2E_TAGS=(EN DE RU FR ES IT UK PL)

e2e_tag_font() {
    local file=
    command -v fc-match >/dev/null 2>&1 && file=$(fc-match -f '%{file}' 'Courier New' 2>/dev/null)
    [ -f "$file" ] || file=$(find /usr/share/fonts -name 'LiberationMono-Regular.ttf' 2>/dev/null | head -1)
    printf '%s\n' "${file:-Courier}"
}

# e2e_ink PICTURE OUT: light-on-dark grey picture cut to its ink; fails when
# the picture is of one colour.
e2e_ink() {
    local mean
    convert "$1" -colorspace gray -normalize "$2"
    [ "$(convert "$2" -format %k info:)" -gt 1 ] || return 1
    # The background fills most of the box: dark text on a light bar is turned over.
    mean=$(convert "$2" -format '%[fx:mean>0.5?1:0]' info:)
    [ "$mean" = 0 ] || convert "$2" -negate "$2"
    convert "$2" -trim +repage "$2"
}

# e2e_read_tag SHOT: E2E_TAG, the tag shown by the indicator (window point
# 0,40, 71 x 40), or two spaces when it shows none; E2E_TAG_SCORES, every
# candidate's distance.
e2e_read_tag() {
    local crop=$E2E_TMP/tag.png ink=$E2E_TMP/tag.ink.png font box tag score best='' best_score=''
    e2e_crop "$1" 0 40 71 40 "$crop"
    if ! e2e_ink "$crop" "$ink"; then
        E2E_TAG="  " E2E_TAG_SCORES="(no ink)"
        return 0
    fi
    box=$(convert "$ink" -format '%wx%h' info:)
    font=$(e2e_tag_font)
    E2E_TAG_SCORES=
    for tag in "${E2E_TAGS[@]}"; do
        convert -background black -fill white -font "$font" -pointsize 24 "label:$tag" \
            -colorspace gray -normalize -trim +repage -resize "$box!" "$E2E_TMP/tag.$tag.png"
        score=$(compare -metric RMSE "$ink" "$E2E_TMP/tag.$tag.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
        E2E_TAG_SCORES+="$tag=$score "
        if [ -z "$best" ] || awk -v a="$score" -v b="$best_score" 'BEGIN { exit !(a < b) }'; then
            best=$tag best_score=$score
        fi
    done
    E2E_TAG=$best
}

# e2e_expect_tag SHOT TAG WHEN
e2e_expect_tag() {
    e2e_read_tag "$1"
    [ "$E2E_TAG" = "$2" ] || fail "$3: the indicator expected to read \"$2\", read \"$E2E_TAG\" (distances: $E2E_TAG_SCORES; see $1)"
    say "$3: the indicator reads $E2E_TAG ($E2E_TAG_SCORES)"
}

# --- what the stand-in xdg-open recorded ----------------------------------

# Forgets what the stand-in recorded so far, for the next run of the program.
e2e_forget_opened() {
    rm -f "$E2E_RECORD" "$E2E_RECORD.errors"
}

e2e_opened() {
    E2E_OPENED=()
    [ -f "$E2E_RECORD" ] && mapfile -d '' E2E_OPENED <"$E2E_RECORD"
    return 0
}

e2e_opened_count_is() {
    e2e_opened
    [ "${#E2E_OPENED[@]}" -ge "$1" ]
}

# e2e_expect_opened WHAT TARGET...: the complete record, in order.
e2e_expect_opened() {
    local what=$1
    shift
    e2e_wait 5 "$what: ${#@} target(s) opened" e2e_opened_count_is "$#"
    # A call too many would come right after the expected ones; its absence cannot
    # be awaited, only given time.
    sleep 0.3
    e2e_opened
    [ ! -s "$E2E_RECORD.errors" ] || fail "$what: $(cat "$E2E_RECORD.errors")"
    local expected got
    expected=$(printf '  "%s"\n' "$@")
    got=$(printf '  "%s"\n' "${E2E_OPENED[@]}")
    [ "$got" = "$expected" ] || fail "$what: xdg-open expected to be asked for
$expected
got
$got"
}

# --- files in the program's own form ---------------------------------------

# e2e_write_text_list FILE LINE...: each line in UTF-8 followed by LF, as the
# program writes its files.
e2e_write_text_list() {
    local file=$1
    shift
    if [ $# -eq 0 ]; then
        : >"$file"
    else
        printf '%s\n' "$@" >"$file"
    fi
}

# e2e_write_old_text_list FILE LINE...: the form of earlier versions, which the
# program still reads: the mark FF FE, then each line in UTF-16LE followed by CR LF.
e2e_write_old_text_list() {
    local file=$1
    shift
    {
        printf '\xff\xfe'
        [ $# -eq 0 ] || printf '%s\r\n' "$@" | iconv -f UTF-8 -t UTF-16LE
    } >"$file"
}

# The engine list of the tests that need one. At the design size the five fill two
# rows of 300 pixels: four cells 214 wide in the first row and one in the second.
# The first engine's prefix ends in a query parameter, the second's in a path.
declare -ra E2E_ENGINES=(
    "Example|https://example.com/search?q="
    "Wiki|https://example.org/wiki/"
    "Maps|https://maps.example.net/?q="
    "Video|https://video.example.com/results?search_query="
    "Code|https://code.example.org/search?q="
)

# e2e_write_engines DIR: DIR/search.txt holding E2E_ENGINES.
e2e_write_engines() {
    e2e_write_text_list "$1/search.txt" "${E2E_ENGINES[@]}"
}

# e2e_expect_file_bytes FILE EXPECTED WHAT: byte for byte.
e2e_expect_file_bytes() {
    [ -f "$1" ] || fail "$3: $1 was not written"
    cmp -s "$1" "$2" && return 0
    fail "$3: $1 differs from what was expected
expected: $(od -c "$2" | head -20)
got: $(od -c "$1" | head -20)"
}

# --- the end of a run --------------------------------------------------------

e2e_program_ended() {
    e2e_program_running && return 1
    local status=0
    wait "$E2E_PROGRAM_PID" || status=$?
    E2E_PROGRAM_STATUS=$status
    E2E_PROGRAM_PID=
    return 0
}

# e2e_close [X Y]: a click on the title bar's "x" (at X,Y once zoomed); the
# program must end with status 0.
# shellcheck disable=SC2120 # the point is optional
e2e_close() {
    # The end of the program is awaited, so the click needs no time to settle.
    if [ $# -eq 2 ]; then
        e2e_move "$1" "$2"
    else
        e2e_move close
    fi
    xdotool click 1
    e2e_wait 10 "the program to end after a click on x" e2e_program_ended
    [ "$E2E_PROGRAM_STATUS" -eq 0 ] || fail "the program ended with status $E2E_PROGRAM_STATUS after x"
    say "the program ended with status 0"
}
