#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Keys typed at once after the program is started by a shortcut, whose key is still down
# at the start, all reach the query box in order, on a desktop with a window manager and
# another program active before: on a first start, while the toolkit is still loading, and
# when a later start summons the minimised window, where they replace the query left in
# it. A start without a shortcut's key down (a script's, say, while the user types into
# another program) never takes the keyboard. A start that
# shows no window leaves the keyboard free for every other program, one that waits for a
# window that does not answer lets go of it after five seconds, and so does one that is
# stopped, whose held keys are then never typed. Keys go through XTEST like a keyboard's,
# 25 ms apart; the small helper e2e_grabkeyboard tells whether another client can take
# the keyboard.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
if [ $# -lt 2 ] || [ ! -x "$2" ]; then
    fail "usage: $0 <tarvolin> <e2e_grabkeyboard>"
fi
grab_keyboard=$2
tries=${E2E_TYPEAHEAD_TRIES:-10}
letters=abcdefghijklmnopqrstuvwxyz
searched="https://example.com/search?q=$letters"

e2e_start_xvfb
e2e_start_window_manager
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"

# The program the user was in: what it gets of the keys is lost to the query.
e2e_start_other_program 400x200+1500+850
other=$E2E_OTHER_WID

keyboard_free() {
    "$grab_keyboard" >/dev/null
}

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# The other program has the keyboard, as when the user presses the shortcut.
activate_other() {
    xdotool windowactivate --sync "$other" 2>/dev/null || true
    e2e_wait 5 "the other program to be active" is_active "$other"
}

# watch_for_grab: starts the watcher of the next grab (its process in watcher) and waits
# until it watches; the file of a watcher before is removed first, or its "ready" would do.
watch_for_grab() {
    rm -f "$E2E_TMP/held"
    "$grab_keyboard" held >"$E2E_TMP/held" 2>&1 &
    watcher=$!
    e2e_wait 5 "the grab's watcher" grep -qx ready "$E2E_TMP/held"
}

# never_grabbed: asks the watcher whether a grab began up to now; true if none did.
never_grabbed() {
    kill -USR1 "$watcher"
    local status=0
    wait "$watcher" || status=$?
    [ "$status" -eq 1 ] && grep -qx "never held" "$E2E_TMP/held"
}

# start_from_shortcut DIR [setsid]: starts DIR/tarvolin (in a session of its own with
# setsid) as a desktop's shortcut does, the shortcut's key still down, and waits until it
# holds the keyboard; STARTED is its process. The key is let go of then.
start_from_shortcut() {
    local dir=$1 session=()
    [ "${2:-}" != setsid ] || session=(setsid)
    watch_for_grab
    xdotool keydown Super_L
    (cd / && exec "${session[@]}" "$dir/tarvolin") >>"$E2E_TMP/program.log" 2>&1 &
    STARTED=$!
    local status=0
    wait "$watcher" || status=$?
    xdotool keyup Super_L
    [ "$status" -eq 0 ] || fail "the program did not take the keyboard: $(cat "$E2E_TMP/held")"
}

# start_and_type DIR [setsid]: a start from a shortcut, then the letters and Enter typed as
# soon as it holds the keyboard, a millisecond or two after its start. The test waits for
# the hold, for on a loaded machine the program may not even be scheduled before xdotool
# sends its first key; scripts/bench counts what a user typing right after the exec loses.
# The watcher is ready before the start and sees the grab begin without taking the
# keyboard itself.
start_and_type() {
    start_from_shortcut "$@"
    xdotool type --delay 25 -- "$letters"
    xdotool key Return
}

# expect_search WHAT N: the N-th search of the record is the whole query.
expect_search() {
    e2e_wait 10 "$1: the search" e2e_opened_count_is "$2"
    e2e_opened
    [ "${E2E_OPENED[$2 - 1]}" = "$searched" ] ||
        fail "$1: expected the search \"$searched\", got \"${E2E_OPENED[$2 - 1]}\""
}

# --- a first start, typed into while the toolkit loads ------------------------------------
for try in $(seq "$tries"); do
    e2e_forget_opened
    activate_other
    start_and_type "$program_dir" setsid
    E2E_PROGRAM_PID=$STARTED
    expect_search "first start $try" 1
    e2e_wait 5 "the keyboard to be free after first start $try" keyboard_free
    kill -- "-$E2E_PROGRAM_PID"
    e2e_wait 10 "the program to end" e2e_program_ended
done
say "first starts: all $tries searches whole"

# --- a start without a key down takes no keyboard ------------------------------------------
# Started by a script while the user types elsewhere: what is typed stays there.
activate_other
watch_for_grab
e2e_start_program "$program_dir"
never_grabbed || fail "a start without a key down took the keyboard: $(cat "$E2E_TMP/held")"
say "a start without a key down left the keyboard alone"
e2e_close

# --- a start while the user types elsewhere takes no keyboard ------------------------------
# A letter or Shift held down in the other program when a script starts this one is no
# shortcut: what is typed on is the other program's until this window shows.
for held in h Shift_L; do
    activate_other
    watch_for_grab
    xdotool keydown "$held"
    (cd / && exec setsid "$program_dir/tarvolin") >>"$E2E_TMP/program.log" 2>&1 &
    E2E_PROGRAM_PID=$!
    xdotool type --delay 25 -- "unter2 secret"
    xdotool keyup "$held"
    e2e_wait 20 "the window of the start with $held down" e2e_window_shown
    never_grabbed || fail "a start with $held down took the keyboard: $(cat "$E2E_TMP/held")"
    e2e_geometry
    e2e_wait 10 "the start-up with $held down" e2e_indicator_has_text
    e2e_close
done
say "starts while a letter or Shift was down left the keyboard alone"

# --- a start that is stopped cannot keep the keyboard, and its held keys are dropped -------
e2e_forget_opened
activate_other
start_from_shortcut "$program_dir" setsid
E2E_PROGRAM_PID=$STARTED
kill -STOP "$STARTED"
xdotool type --delay 25 -- hunter2
xdotool key Return
started=$SECONDS
e2e_wait 10 "the keyboard to be free while the program is stopped" keyboard_free
say "the keyboard was free again after about $((SECONDS - started)) s of the stop"
kill -CONT "$STARTED"
e2e_wait 20 "the window after the stop" e2e_window_shown
e2e_geometry
e2e_wait 10 "the start-up after the stop" e2e_indicator_has_text
window=$E2E_WID
xdotool windowactivate --sync "$window" 2>/dev/null || true
e2e_wait 5 "the window to be active" is_active "$window"
xdotool type --delay 25 -- fresh
xdotool key Return
e2e_wait 10 "the search typed after the stop" e2e_opened_count_is 1
e2e_opened
[ "${E2E_OPENED[0]}" = "https://example.com/search?q=fresh" ] ||
    fail "keys held past the limit were typed: the search was \"${E2E_OPENED[0]}\""
say "keys held while the program was stopped were dropped"
e2e_close

# --- a later start summoning the minimised window, typed into at once ----------------------
e2e_forget_opened
e2e_start_program "$program_dir"
window=$E2E_WID
for try in $(seq "$tries"); do
    # The window is minimised and the other program given the keyboard. The query box keeps
    # the last search on even tries, which the summons selects so that the keys typed
    # replace it; on the later odd ones Esc empties it first.
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    e2e_wait 5 "the window to be active" is_active "$window"
    if [ "$try" -gt 1 ] && [ $((try % 2)) -eq 1 ]; then
        xdotool key Escape
    fi
    xdotool windowminimize --sync "$window"
    activate_other
    start_and_type "$program_dir"
    expect_search "summons $try" "$try"
    e2e_wait 5 "the later start $try to end" eval "! e2e_alive $STARTED"
    status=0
    wait "$STARTED" || status=$?
    [ "$status" -eq 0 ] || fail "later start $try ended with status $status"
    keyboard_free || fail "later start $try left the keyboard grabbed"
done
say "summonses: all $tries searches whole, the keyboard free after each"

# A later start without a key down summons the window without taking the keyboard.
xdotool windowminimize --sync "$window"
activate_other
watch_for_grab
status=0
(cd / && exec "$program_dir/tarvolin") >"$E2E_TMP/later.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "a later start without a key down ended with status $status"
e2e_wait 5 "the summoned window to be active" is_active "$window"
never_grabbed || fail "a later start without a key down took the keyboard: $(cat "$E2E_TMP/held")"
say "a later start without a key down summoned the window and left the keyboard alone"

# --- a window that does not answer: the later start lets go of the keyboard in time --------
# It waits ten seconds for an answer; the keyboard is the user's again after five at most.
kill -STOP "$E2E_PROGRAM_PID"
start_from_shortcut "$program_dir"
later=$STARTED
e2e_track "$later"
started=$SECONDS
free_while_waiting() {
    keyboard_free && e2e_alive "$later"
}
e2e_wait 8 "the keyboard to be free while the later start still waits" free_while_waiting
say "the keyboard was free again after about $((SECONDS - started)) s of the start's wait"
kill -CONT "$E2E_PROGRAM_PID"
e2e_wait 15 "the later start to end" eval "! e2e_alive $later"
e2e_close

# --- a start that shows no window leaves the keyboard free ---------------------------------
broken_dir=$(e2e_program_dir broken)
rm "$broken_dir/tarvolin-window.so"
activate_other
start_from_shortcut "$broken_dir"
status=0
wait "$STARTED" || status=$?
[ "$status" -ne 0 ] || fail "a start without its window module ended with status 0"
keyboard_free || fail "a start without its window module left the keyboard grabbed"
say "a start that could not load its window left the keyboard free"
