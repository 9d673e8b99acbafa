#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One window per file folder, on a desktop with a window manager: a later start
# brings the running window forward with its query, selected so that a letter typed
# replaces it and End keeps it, and ends with status 0, handing on its launch the
# freedesktop way (the activation request carries the launch's time, and the launch's
# feedback is ended), also when the user has just clicked another program; Esc on an
# empty query puts the window away until the next start; the history keeps every query
# of the run. Two starts at once give one window; a copy
# in another folder runs on its own; a window killed outright leaves nothing that keeps
# the next one from coming up. The starts find each other through the lock file in the
# file folder, whatever their environment: a start without the session's runtime
# folder summons the window that a start with it showed, and another user who took the
# fallback folder's name can keep a summons from arriving but never brings up a second
# window, and a later start learns that at once. What clients ask of the window manager is
# read with the small helper e2e_rootmessages.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
if [ $# -lt 2 ] || [ ! -x "$2" ]; then
    fail "usage: $0 <tarvolin> <e2e_rootmessages>"
fi
messages=$E2E_TMP/root.messages

# The executable loads no Qt: a later start that only summons costs milliseconds.
if readelf -d "$E2E_PROGRAM" | grep NEEDED | grep -q 'libQt'; then
    fail "the executable loads Qt: $(readelf -d "$E2E_PROGRAM" | grep NEEDED)"
fi

e2e_start_xvfb
e2e_start_window_manager
"$2" >"$messages" 2>&1 &
e2e_track $!
e2e_wait 5 "the listener on the root window" grep -qx ready "$messages"
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"

# The visible windows named exactly Tarvolin.
tarvolin_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Tarvolin$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" != Tarvolin ] || printf '%s\n' "$id"
    done
}

windows_are() {
    [ "$(tarvolin_windows | wc -l)" -eq "$1" ]
}

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

is_minimised() {
    windows_are 0
}

# start_again DIR [VARIABLE=VALUE...]: a later start on DIR, which must end with
# status 0 within a second.
start_again() {
    local dir=$1 status=0 started elapsed
    shift
    started=$(date +%s%N)
    (cd / && exec env "$@" timeout 10 "$dir/tarvolin") >"$E2E_TMP/later.log" 2>&1 || status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    [ "$status" -eq 0 ] || fail "a later start ended with status $status: $(cat "$E2E_TMP/later.log")"
    [ "$elapsed" -lt 1000 ] || fail "a later start took $elapsed ms to end"
    say "a later start ended with status 0 after $elapsed ms"
}

# --- a later start summons the running window ----------------------------------------
e2e_start_program "$program_dir"
window=$E2E_WID
e2e_click query
e2e_type "first query"
e2e_key Return
e2e_expect_opened "the first search" "https://example.com/search?q=first%20query"
e2e_key Escape
e2e_type "second query"
e2e_click minimise
e2e_wait 5 "the window to be minimised" is_minimised

start_again "$program_dir" DESKTOP_STARTUP_ID=e2e-launch_TIME4242
e2e_wait 5 "the window to be shown again" windows_are 1
[ "$(tarvolin_windows)" = "$window" ] || fail "a window other than the running one is shown: $(tarvolin_windows)"
e2e_wait 5 "the window to become the active one" is_active "$window"
e2e_expect_geometry 360 200 1200 680 "shown again"
e2e_wait 5 "an activation request with the launch's time" \
    grep -qx "activate window=$window source=1 time=4242" "$messages"
e2e_wait 5 "the end of the launch's feedback" grep -qx "startup remove: ID=e2e-launch_TIME4242" "$messages"
[ "$(xprop -id "$window" _NET_STARTUP_ID)" = '_NET_STARTUP_ID(UTF8_STRING) = "e2e-launch_TIME4242"' ] ||
    fail "the launch identifier was not handed to the window: $(xprop -id "$window" _NET_STARTUP_ID)"
# Neither start has written a file yet: the later one reads and writes none.
if [ -e "$program_dir/hist.txt" ] || [ -e "$program_dir/settings.txt" ]; then
    fail "a file was written before the window closed: $(ls "$program_dir")"
fi
# The keyboard is in the query box, which still holds the query, selected: End keeps it.
e2e_key End
e2e_type " too"
e2e_key Return
e2e_expect_opened "a search after the summons" \
    "https://example.com/search?q=first%20query" "https://example.com/search?q=second%20query%20too"

# The user clicks another program, then starts Tarvolin again without a launch
# identifier: the request carries the server's time at the start, newer than the click,
# so that a window manager that holds back older requests lets it through.
e2e_start_other_program 600x300+0+0
other=$E2E_OTHER_WID
xdotool windowactivate --sync "$other"
xdotool mousemove 300 150 click 1
e2e_wait 5 "the other program to be active" is_active "$other"
clicked=$(sed -n 's/^active-changed time=//p' "$messages" | tail -1)
start_again "$program_dir"
e2e_wait 5 "the window to become active over the other program" is_active "$window"
requested=$(sed -n "s/^activate window=$window source=1 time=//p" "$messages" | tail -1)
if [ -z "$clicked" ] || [ -z "$requested" ] || [ "$requested" -lt "$clicked" ]; then
    fail "the activation request's time ($requested) is older than the user's switch to another program ($clicked)"
fi
# The first letter typed replaces the query selected by the summons.
e2e_type "third"
e2e_key Return
e2e_expect_opened "a new query typed after a summons" \
    "https://example.com/search?q=first%20query" "https://example.com/search?q=second%20query%20too" \
    "https://example.com/search?q=third"

# Esc clears the query, a second Esc puts the window away; the next start brings it back
# with the keyboard in the query box.
e2e_key Escape
e2e_key Escape
e2e_wait 5 "the window to be minimised by a second Esc" is_minimised
start_again "$program_dir"
e2e_wait 5 "the window to be shown again after Esc" windows_are 1
e2e_wait 5 "the window to become the active one after Esc" is_active "$window"
e2e_type "fourth"
e2e_key Return
e2e_expect_opened "a search after Esc and a summons" \
    "https://example.com/search?q=first%20query" "https://example.com/search?q=second%20query%20too" \
    "https://example.com/search?q=third" "https://example.com/search?q=fourth"

e2e_close
expected=$E2E_TMP/expected.hist
e2e_write_text_list "$expected" "fourth" "third" "second query too" "first query"
e2e_expect_file_bytes "$program_dir/hist.txt" "$expected" "the history after the run"

# --- two starts at the same moment -----------------------------------------------------
pids=()
for _ in 1 2; do
    (cd / && exec setsid "$program_dir/tarvolin") >>"$E2E_TMP/program.log" 2>&1 &
    pids+=($!)
    e2e_track $!
done
one_ended() {
    ! e2e_alive "${pids[0]}" || ! e2e_alive "${pids[1]}"
}
e2e_wait 20 "a window from the two starts" e2e_window_shown
e2e_wait 10 "one of the two starts to end" one_ended
sleep 1
windows_are 1 || fail "two starts at once showed $(tarvolin_windows | wc -l) windows"
if e2e_alive "${pids[0]}"; then
    ended=${pids[1]} running=${pids[0]}
else
    ended=${pids[0]} running=${pids[1]}
fi
status=0
wait "$ended" || status=$?
[ "$status" -eq 0 ] || fail "the start that gave way ended with status $status"
say "two starts at once: one window, the other start ended with status 0"

# --- a copy in another folder runs on its own ------------------------------------------
other_dir=$(e2e_program_dir other)
(cd / && exec setsid "$other_dir/tarvolin") >"$E2E_TMP/other.log" 2>&1 &
other_program=$!
e2e_track $other_program
e2e_wait 20 "the window of the copy in another folder" windows_are 2
e2e_stop_pid "$other_program"
e2e_wait 5 "the other folder's window to close" windows_are 1

# --- a window killed outright ------------------------------------------------------------
kill -KILL "$running"
wait "$running" 2>/dev/null || true
e2e_wait 5 "the killed window to go" windows_are 0
compgen -G "$XDG_RUNTIME_DIR/tarvolin/*.socket" >/dev/null || fail "the killed window left no socket file behind"
[ -f "$program_dir/.tarvolin.lock" ] || fail "the killed window left no lock file behind"
e2e_start_program "$program_dir"
say "after a kill, a new window came up"

# --- a start without the session's runtime folder ------------------------------------------
# su, ssh, cron and some launchers start programs without XDG_RUNTIME_DIR.
[ "$(stat -c '%a %u' "$program_dir/.tarvolin.lock")" = "600 $(id -u)" ] ||
    fail "the lock file is not the user's own with mode 600: $(stat -c '%a %U' "$program_dir/.tarvolin.lock")"
window=$E2E_WID
e2e_click minimise
e2e_wait 5 "the window to be minimised" is_minimised
start_again "$program_dir" -u XDG_RUNTIME_DIR
e2e_wait 5 "the window to be shown again" windows_are 1
[ "$(tarvolin_windows)" = "$window" ] || fail "a window other than the running one is shown: $(tarvolin_windows)"
e2e_wait 5 "the window to become the active one" is_active "$window"
sleep 1
windows_are 1 || fail "a start without the runtime folder showed a second window"
say "a start without the runtime folder summoned the window"
e2e_close
[ ! -e "$program_dir/.tarvolin.lock" ] || fail "the lock file stayed after the window closed"

# --- the fallback folder's name taken by another user ----------------------------------
# /tmp/tarvolin-UID, where a start without XDG_RUNTIME_DIR would listen, is made first by
# someone else: as root, a folder of nobody's; else a link elsewhere. Anything already
# there is put aside for the while.
squat=/tmp/tarvolin-$(id -u)
squat_aside=
e2e_local_cleanup() {
    rm -rf "$squat"
    [ -z "$squat_aside" ] || mv "$squat_aside" "$squat"
}
if [ -e "$squat" ] || [ -L "$squat" ]; then
    squat_aside=$(mktemp -u "$squat.e2e-aside.XXXXXX")
    mv "$squat" "$squat_aside"
fi
if [ "$(id -u)" -eq 0 ]; then
    mkdir -m 700 "$squat"
    chown nobody "$squat"
else
    mkdir "$E2E_TMP/elsewhere"
    ln -s "$E2E_TMP/elsewhere" "$squat"
fi
session_runtime=$XDG_RUNTIME_DIR
unset XDG_RUNTIME_DIR
e2e_start_program "$program_dir"
export XDG_RUNTIME_DIR=$session_runtime
window=$E2E_WID
# The later start says so at once, naming the folder, instead of waiting for an answer.
status=0
started=$(date +%s%N)
(cd / && exec env -u XDG_RUNTIME_DIR timeout 20 "$program_dir/tarvolin") >"$E2E_TMP/later.log" 2>&1 || status=$?
elapsed=$((($(date +%s%N) - started) / 1000000))
[ "$status" -eq 1 ] && grep -q "cannot be brought forward.*$squat" "$E2E_TMP/later.log" ||
    fail "a second start beside a window that cannot be summoned ended with status $status: $(cat "$E2E_TMP/later.log")"
[ "$elapsed" -lt 2000 ] || fail "a start beside a window that cannot be summoned took $elapsed ms to say so"
say "$(cat "$E2E_TMP/later.log")"
windows_are 1 || fail "with the fallback folder taken, two starts showed $(tarvolin_windows | wc -l) windows"
[ "$(tarvolin_windows)" = "$window" ] || fail "a window other than the first is shown: $(tarvolin_windows)"
say "with the fallback folder taken: one window, the second start ended with status 1"
e2e_close
