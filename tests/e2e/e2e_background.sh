#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A start at login (--background) makes the window ready without showing it, and a second
# one leaves it alone. A later start shows it, active, with the keyboard in the query box;
# a close hides it again, with the history written, and the program stays for the next
# start, which shows the window where it was, with the last query selected. A signal ends it as usual.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb
e2e_start_window_manager
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
e2e_start_other_program 400x200+1500+850
other=$E2E_OTHER_WID

# The window exists on the X server, shown or not.
window_made() {
    local id
    for id in $(xdotool search --name '^Tarvolin$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Tarvolin ] || continue
        E2E_WID=$id
        return 0
    done
    return 1
}

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$E2E_WID" ]
}

# expect_hidden WHAT: the program runs and shows nothing. Only a pause can show that a
# window does not appear.
expect_hidden() {
    sleep 0.5
    e2e_program_running || fail "$1: the program ended: $(cat "$E2E_TMP/program.log")"
    ! e2e_window_shown || fail "$1: the window was shown"
}

# history_holds QUERY: hist.txt holds the query as its first entry.
history_holds() {
    [ -f "$program_dir/hist.txt" ] &&
        [ "$(head -1 "$program_dir/hist.txt")" = "$1" ]
}

# summon_and_search QUERY: a start shows the window, active, and what is typed goes to the
# query box: Return searches it.
summon_and_search() {
    local status=0
    (cd / && exec "$program_dir/tarvolin") >>"$E2E_TMP/later.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "the start that summons ended with status $status"
    e2e_wait 5 "the window to be shown" e2e_window_shown
    e2e_wait 5 "the window to be active" is_active
    e2e_type "$1"
    e2e_key Return
}

# --- at login ------------------------------------------------------------------------------
(cd / && exec setsid "$program_dir/tarvolin" --background) >"$E2E_TMP/program.log" 2>&1 &
E2E_PROGRAM_PID=$!
e2e_wait 20 "the window to be made" window_made
expect_hidden "a start in the background"
status=0
(cd / && exec "$program_dir/tarvolin" --background) >"$E2E_TMP/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "a second start in the background ended with status $status"
expect_hidden "a second start in the background"
[ ! -s "$E2E_TMP/second.log" ] || fail "a second start in the background said: $(cat "$E2E_TMP/second.log")"
say "started in the background: nothing shown; a second such start did nothing"

# --- summoned, closed, summoned again ------------------------------------------------------
summon_and_search resident
e2e_expect_opened "the first summons" "https://example.com/search?q=resident"
e2e_geometry
read -r shown_x shown_y shown_w shown_h <<<"$E2E_X $E2E_Y $E2E_W $E2E_H"
e2e_move close
xdotool click 1
e2e_wait 5 "the window to be hidden after the close" eval '! e2e_window_shown'
e2e_wait 5 "the history to be written at the close" history_holds resident
expect_hidden "the closed window"
say "the close hid the window and wrote the history; the program stays"

xdotool windowactivate --sync "$other" 2>/dev/null || true
e2e_forget_opened
summon_and_search again
e2e_expect_opened "the second summons (the query left there replaced)" \
    "https://example.com/search?q=again"
e2e_expect_geometry "$shown_x" "$shown_y" "$shown_w" "$shown_h" "the window summoned after the close"
say "the next start showed the window at once, the keyboard in the query box"

kill -TERM "$E2E_PROGRAM_PID"
e2e_wait 10 "the program to end after TERM" e2e_program_ended
[ "$E2E_PROGRAM_STATUS" -eq 0 ] || fail "the program ended with status $E2E_PROGRAM_STATUS after TERM"
