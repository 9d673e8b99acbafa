# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmark scripts that watch whole programs share: a work folder and the
# processes they start, both gone at the end, bounded waits, and a window manager.
# shellcheck shell=bash

# bench_begin NAME: makes the work folder (in work) and arms the clean-up.
bench_begin() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    pids=()
    trap bench_cleanup EXIT
}

bench_cleanup() {
    local pid
    # A killed child's status is not this script's: scripts/bench runs on after it.
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

# wait_for TRIES COMMAND...: polls the command every 50 ms; false after TRIES tries.
wait_for() {
    local tries=$1
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

window_manager_runs() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# bench_window_manager: openbox on DISPLAY unless a window manager runs there.
bench_window_manager() {
    window_manager_runs && return 0
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    wait_for 200 window_manager_runs || { echo "openbox did not start" >&2; exit 1; }
}
