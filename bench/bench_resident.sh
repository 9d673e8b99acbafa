#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the window costs while it waits hidden, started at login (--background), against
# the window shown and idle: the wakeups of all the program's threads (their context
# switches) over SECONDS (10 by default), and its resident memory. Measured hidden after
# the start, hidden again after a summons and a close, and shown and idle after a plain
# start, on the X server of DISPLAY under a window manager (openbox is started when none
# runs). Prints rows of the benchmark table (scripts/bench prints its head).
#
#   bench_resident.sh TARVOLIN [SECONDS]
set -euo pipefail

tarvolin=$(realpath "$1")
seconds=${2:-10}

source "$(dirname "${BASH_SOURCE[0]}")/benchscript.sh"
bench_begin bench_resident
bench_window_manager

mkdir -p "$work/program"
cp "$tarvolin" "$(dirname "$tarvolin")/tarvolin-window.so" "$work/program/"
cp "$(dirname "$0")/../data/search.txt" "$work/program/" 2>/dev/null || true

# The program's window, shown or not.
window=
window_made() {
    window=$(xdotool search --name '^Tarvolin$' 2>/dev/null | head -1)
    [ -n "$window" ]
}
window_shown() {
    xdotool search --onlyvisible --name '^Tarvolin$' >/dev/null 2>&1
}
window_hidden() {
    ! window_shown
}

# Context switches of every thread of process $1, voluntary and not: each is a wakeup.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { sum += $2 } END { print sum + 0 }'
}
resident_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# row WHAT PID: the wakeups over the period and the memory at its end.
row() {
    local before after
    # The start-up's own work ends first.
    sleep 1
    before=$(switches "$2")
    sleep "$seconds"
    after=$(switches "$2")
    printf '| %s: wakeups in %d s, resident memory | %d | | | %.1f MB | %s | |\n' "$1" "$seconds" \
        "$((after - before))" "$(awk -v kb="$(resident_kb "$2")" 'BEGIN { print kb / 1024 }')" "$3"
}

start() {
    (cd / && exec "$work/program/tarvolin" "$@") >>"$work/program.log" 2>&1 &
    pids+=($!)
    program=$!
}

start --background
wait_for 400 window_made || { echo "the window was not made" >&2; exit 1; }
row "Resident, hidden after the start at login" "$program" "0 wakeups"
"$work/program/tarvolin"
wait_for 200 window_shown || { echo "the summons showed no window" >&2; exit 1; }
sleep 0.5
# A click on the title bar's "x", at 1164,20 of the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 1164)) $((Y + 20)) click 1
wait_for 200 window_hidden || { echo "the close did not hide the window" >&2; exit 1; }
row "Resident, hidden again after a summons and a close" "$program" "0 wakeups"
kill "$program" && wait "$program" 2>/dev/null || true

start
wait_for 400 window_shown || { echo "the plain start showed no window" >&2; exit 1; }
row "Shown and idle after a plain start" "$program" ""
