#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window as a person meets it: it comes up 1200 x 680 centred on a
# 1920 x 1080 screen, "Folder" and "Page" (the manual beside the program) hand
# their targets to the desktop, the bare title bar drags the window, and "x"
# ends the program with status 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb
program_dir=$(e2e_program_dir)
cp "$(dirname "$E2E_PROGRAM")/manual.html" "$program_dir/"
e2e_start_program "$program_dir"

# (1920 - 1200) div 2 = 360, (1080 - 680) div 2 = 200.
e2e_expect_geometry 360 200 1200 680 "at start"
e2e_move bare
e2e_screenshot window
say "screenshot kept: $E2E_SHOT"
e2e_expect_pixel "$E2E_SHOT" 780 20 82,24,24 "bare title bar in the default window colour"

e2e_click folder
e2e_expect_opened '"Folder"' "$program_dir"

e2e_click page
manual="file://$program_dir/manual.html"
e2e_expect_opened '"Folder" then "Page"' "$program_dir" "$manual"
grep -q '<h2 id="your-files">Your files</h2>' "$program_dir/manual.html" ||
    fail "the manual lacks its sections"
! grep -q -i -E 'for developers|scripts/(test|bench)|benchmark' "$program_dir/manual.html" ||
    fail "the manual holds developer or benchmark text"

# A right-button press on "Folder" opens it too: presses count with any button.
e2e_click -b 3 folder
e2e_expect_opened 'a right-button press on "Folder"' "$program_dir" "$manual" "$program_dir"

# Drag on the bare title bar: the window follows the pointer one to one.
e2e_drag 780 20 120 60
e2e_expect_geometry 480 260 1200 680 "after a drag by 120,60 on the bare title bar"

# A press on a button never starts a drag ("Edit" does nothing without an
# engine list).
e2e_drag 71 20 -150 200
e2e_expect_geometry 480 260 1200 680 'after a drag that began on "Edit"'

e2e_close
e2e_expect_opened "at the end" "$program_dir" "$manual" "$program_dir"
