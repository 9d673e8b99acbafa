#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A launcher seldom ends by its own "x": the desktop session ends, a service
# manager or the terminal sends a signal, or the X server goes away. Each of these
# must keep the run's queries: the program writes its settings and history as a
# close does, then ends, with status 0 for a signal.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

# What the close of a run on a fresh folder writes: the default settings, and the
# one query searched in the run.
e2e_write_text_list "$E2E_TMP/settings.expected" "Color1=\$00181852" "ButtonColor=Color" \
    "ButtonEdit=Edit" "ButtonPage=Page" "ButtonSave=Save" "ButtonClose=Close" "ButtonFolder=Folder"
e2e_write_text_list "$E2E_TMP/hist.expected" "tea & biscuits"

# search_once NAME: the program on a fresh folder NAME with the engine list only;
# one query searched with Enter. Leaves the folder in program_dir.
search_once() {
    program_dir=$(e2e_program_dir "$1")
    e2e_write_engines "$program_dir"
    e2e_forget_opened
    e2e_start_program "$program_dir"
    e2e_click query
    e2e_type "tea & biscuits"
    e2e_key Return
    e2e_expect_opened "$1: Enter on the query" "https://example.com/search?q=tea%20%26%20biscuits"
}

# expect_files_written WHAT: both files hold what a close writes.
expect_files_written() {
    e2e_expect_file_bytes "$program_dir/hist.txt" "$E2E_TMP/hist.expected" "$1: the history"
    e2e_expect_file_bytes "$program_dir/settings.txt" "$E2E_TMP/settings.expected" "$1: the settings"
}

# end_by_signals WHAT SIGNAL...: the signals sent one right after the other; the
# program must end with status 0 having written both files.
end_by_signals() {
    local what=$1 signal
    shift
    search_once "$what"
    local pid=$E2E_PROGRAM_PID
    for signal in "$@"; do
        kill "-$signal" "$pid"
    done
    e2e_wait 10 "$what: the program to end" e2e_program_ended
    [ "$E2E_PROGRAM_STATUS" -eq 0 ] || fail "$what: the program ended with status $E2E_PROGRAM_STATUS"
    expect_files_written "$what"
    say "$what: ended with status 0, files written"
}

e2e_start_xvfb
# A service manager or the session's end; the terminal that started it closing.
end_by_signals sigterm TERM
end_by_signals sighup HUP
# A second signal while the first one's shutdown writes the files.
end_by_signals two-sigterms TERM TERM

# The X server goes away under the running program: Qt ends the program from inside
# its event processing, and the files must be written before it does.
search_once lost-display
kill "$XVFB_PID"
e2e_wait 10 "the program to end without its X server" e2e_program_ended
wait "$XVFB_PID" 2>/dev/null || true
XVFB_PID=
expect_files_written "lost display"
say "lost display: ended with status $E2E_PROGRAM_STATUS, files written"
