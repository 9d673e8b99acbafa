#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a session whose desktop keeps no shortcuts (a plain window manager), the window holds
# its key itself, without asking: Super+J brings it up from another program, and the
# letters typed right after the press, through XTEST as a keyboard's, all reach the query
# box, with Num Lock on too. A file without the key's line keeps seven lines; a line that
# names another key takes effect at the next start, and Super+J then does nothing. A window
# resident from login (--background) comes up hidden no more at the key, with the letters
# typed right after it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
unset XDG_CURRENT_DESKTOP

e2e_start_xvfb
e2e_start_window_manager
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
e2e_start_other_program 400x200+1500+850

# press_and_type KEY TEXT: the key, then TEXT and Enter at once, 25 ms apart.
press_and_type() {
    xdotool key "$1"
    xdotool type --delay 25 "$2"
    xdotool key Return
}

e2e_start_program "$program_dir"
tarvolin=$E2E_WID

e2e_activate_other
press_and_type super+j "wherever"
e2e_expect_opened "typed right after Super+J" "https://example.com/search?q=wherever"
e2e_is_active "$tarvolin" || fail "Super+J left the window inactive"

e2e_forget_opened
xdotool key Num_Lock
e2e_activate_other
press_and_type super+j "locked"
e2e_expect_opened "Super+J with Num Lock on" "https://example.com/search?q=locked"
xdotool key Num_Lock

e2e_close
# The lines of settings.txt as the program wrote them.
settings_lines() {
    sed -e '1s/^\xef\xbb\xbf//' -e 's/\r$//' "$program_dir/settings.txt"
}
[ "$(settings_lines | grep -c .)" -eq 7 ] ||
    fail "a settings file without the key's line was written with another number of lines"

# The line names another key: it takes effect at this start.
e2e_write_text_list "$program_dir/settings.txt" "Shortcut=Alt+F12"
e2e_forget_opened
e2e_start_program "$program_dir"
tarvolin=$E2E_WID
e2e_activate_other
xdotool key super+j
# Nothing must come of the old key; its absence can only be given time.
sleep 0.5
e2e_is_active "$E2E_OTHER_WID" || fail "Super+J still brought the window up after the line named Alt+F12"
press_and_type alt+F12 "changed"
e2e_expect_opened "typed right after Alt+F12" "https://example.com/search?q=changed"
e2e_close
settings_lines | tail -n 1 | grep -qx 'Shortcut=Alt+F12' ||
    fail "the key's line was not written back after the seven"

# Resident from login: hidden until the key, which the window holds once its start-up is
# done; a close hides it again, and the key brings it back with what is typed after it.
# An empty settings file: no key line, so Super+J again.
e2e_write_text_list "$program_dir/settings.txt"
(cd / && exec setsid "$program_dir/tarvolin" --background) >"$E2E_TMP/program.log" 2>&1 &
E2E_PROGRAM_PID=$!
shown_at_key() {
    xdotool key super+j
    sleep 0.2
    e2e_window_shown
}
e2e_wait 20 "the resident window to come up at Super+J" shown_at_key
e2e_wait 5 "the window to be active" e2e_is_active "$E2E_WID"
e2e_geometry
e2e_move close
xdotool click 1
e2e_wait 5 "the window to be hidden by the close" eval '! e2e_window_shown'
e2e_forget_opened
e2e_activate_other
press_and_type super+j "resident"
e2e_expect_opened "typed right after Super+J to the resident window" "https://example.com/search?q=resident"
