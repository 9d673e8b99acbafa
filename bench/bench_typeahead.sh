#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Letters lost when a user types at once after starting the program, as after a shortcut:
# 26 letters and Enter sent through XTEST 25 ms apart as soon as the program runs, while
# another program has the keyboard, on the X server of DISPLAY under a window manager
# (openbox is started when none runs). Counts the letters missing from what the program
# got: for Tarvolin the search handed to a stand-in xdg-open, for rofi -dmenu its output.
# Prints rows of the benchmark table (scripts/bench prints its head).
#
#   bench_typeahead.sh TARVOLIN [RUNS]
set -euo pipefail

tarvolin=$(realpath "$1")
runs=${2:-5}
letters=abcdefghijklmnopqrstuvwxyz

source "$(dirname "${BASH_SOURCE[0]}")/benchscript.sh"
bench_begin bench_typeahead
bench_window_manager

xmessage -geometry 300x100+1600+900 "another program" >/dev/null 2>&1 &
pids+=($!)
other=
find_other() {
    other=$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -1)
    [ -n "$other" ]
}
wait_for 200 find_other || { echo "xmessage did not show" >&2; exit 1; }

# The program folder: a copy of Tarvolin with one engine, and a stand-in xdg-open.
mkdir -p "$work/program" "$work/bin"
cp "$tarvolin" "$(dirname "$tarvolin")/tarvolin-window.so" "$work/program/"
printf '\xff\xfe' >"$work/program/search.txt"
printf 'Example|https://example.com/search?q=\r\n' | iconv -f UTF-8 -t UTF-16LE \
    >>"$work/program/search.txt"
cat >"$work/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$1" >>'$work/opened'
STANDIN
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

# Letters of the alphabet missing from a text, taken in order.
letters_lost() {
    local text=$1 found=0 i
    for ((i = 0; i < ${#letters}; ++i)); do
        if [ "${text:0:1}" = "${letters:i:1}" ]; then
            found=$((found + 1))
            text=${text:1}
        fi
    done
    echo $((${#letters} - found))
}

runs_command() {
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$2" ]
}

# type_after_start PID EXE: the letters and Enter once PID runs EXE, the other program active.
# A shortcut's key that is down (Super, pressed before the start) is let go of after the
# letters, as a user who types on before releasing it.
type_after_start() {
    wait_for 100 runs_command "$1" "$2" || true
    xdotool type --delay 25 -- "$letters"
    xdotool keyup Super_L
    xdotool key Return
}

has_line() {
    [ -s "$1" ]
}

tarvolin_lost() {
    rm -f "$work/opened"
    xdotool windowactivate --sync "$other" 2>/dev/null || true
    # Started as a desktop's shortcut starts it: with the shortcut's key still down.
    xdotool keydown Super_L
    (cd / && exec setsid "$work/program/tarvolin") >/dev/null 2>&1 &
    local pid=$!
    type_after_start "$pid" "$work/program/tarvolin"
    wait_for 200 has_line "$work/opened" || true
    kill -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    local opened=
    [ -s "$work/opened" ] && opened=$(head -1 "$work/opened")
    letters_lost "${opened#https://example.com/search?q=}"
}

rofi_lost() {
    xdotool windowactivate --sync "$other" 2>/dev/null || true
    : >"$work/rofi.out"
    rofi -dmenu -p search </dev/null >"$work/rofi.out" 2>/dev/null &
    local pid=$!
    type_after_start "$pid" "$(readlink -f "$(command -v rofi)")"
    wait_for 200 has_line "$work/rofi.out" || true
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    letters_lost "$(head -1 "$work/rofi.out")"
}

# row LABEL GOAL LOST...: min, median and max of the counts.
row() {
    local label=$1 goal=$2
    shift 2
    local sorted
    mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
    local count=${#sorted[@]}
    local min=${sorted[0]} median=${sorted[count / 2]} max=${sorted[count - 1]} met=
    if [ -n "$goal" ]; then
        met=met
        [ "$max" -le "$goal" ] || met='**missed**'
    fi
    printf '| %s | %s | %s | %s | | %s | %s |\n' "$label" "$min" "$median" "$max" \
        "${goal:+<= $goal}" "$met"
}

tarvolin_counts=() rofi_counts=()
for _ in $(seq "$runs"); do
    tarvolin_counts+=("$(tarvolin_lost)")
    rofi_counts+=("$(rofi_lost)")
done
row "Letters lost of 26 typed at 40 a second right after a first start: Tarvolin" 0 \
    "${tarvolin_counts[@]}"
row "Letters lost of 26 typed at 40 a second right after a first start: rofi -dmenu" "" \
    "${rofi_counts[@]}"
