# SPDX-License-Identifier: GPL-3.0-or-later
# A virtual X screen for the scripts and the end-to-end tests. Needs say (common.sh).
# shellcheck shell=bash

XVFB_PID=

# start_xvfb WORK_DIR [XVFB_OPTION...]: starts Xvfb on a display number that no other
# server uses (Xvfb picks it), waits until the server answers, and exports DISPLAY.
# The options default to one screen of 1920 x 1080. Its log is WORK_DIR/xvfb.log; the
# caller ends it with stop_xvfb, from its EXIT trap. Should the caller be killed
# outright, Xvfb gets SIGTERM as its parent dies, so no server outlives a run.
start_xvfb() {
    local work=$1
    shift
    [ $# -gt 0 ] || set -- -screen 0 1920x1080x24
    local number_file=$work/xvfb.display
    : >"$number_file"
    setpriv --pdeathsig TERM Xvfb -displayfd 3 -noreset -nolisten tcp "$@" \
        3>"$number_file" >"$work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$((SECONDS + 15))
    until grep -q '^[0-9][0-9]*$' "$number_file" 2>/dev/null; do
        xvfb_waiting "$deadline" "a display number" "$work"
    done
    DISPLAY=:$(head -1 "$number_file")
    export DISPLAY
    until xdpyinfo >/dev/null 2>&1; do
        xvfb_waiting "$deadline" "an answer on $DISPLAY" "$work"
    done
}

# xvfb_waiting DEADLINE WHAT WORK_DIR: one pause of the start-up's bounded polls.
xvfb_waiting() {
    local state
    # An ended child stays a zombie until it is waited for: that is not running.
    state=$(sed 's/.*) //' "/proc/$XVFB_PID/stat" 2>/dev/null) || state=Z
    if [ "${state%% *}" = Z ]; then
        say "Xvfb ended at start: $(tail -3 "$3/xvfb.log")"
        exit 1
    fi
    if [ "$SECONDS" -ge "$1" ]; then
        say "Xvfb gave no $2 within 15 s"
        exit 1
    fi
    sleep 0.05
}

# stop_xvfb: ends the server that start_xvfb started, and waits for it.
stop_xvfb() {
    [ -n "$XVFB_PID" ] || return 0
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
}
