#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keyboard layout indicator with the layouts us, de and ru: it reads EN at
# start, each press switches the X server's keyboard group and the indicator
# follows (DE, RU, then EN again), a double-click advances two layouts, and a
# switch made outside the program shows once Shift is released in the query box.
#
# How the tag is read: from screenshots. Each reading is checked twice: against
# candidate tags drawn in the same font (e2e_read_tag), and, exactly, against
# the indicator's own pixels at other moments of the run (the same layout must
# look the same to the pixel, different layouts must not). The group itself is
# read from the server with the small helper e2e_xkbgroup.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
if [ $# -lt 2 ] || [ ! -x "$2" ]; then
    fail "usage: $0 <tarvolin> <e2e_xkbgroup>"
fi
xkbgroup=$2

e2e_start_xvfb us,de,ru
program_dir=$(e2e_program_dir)
e2e_start_program "$program_dir"

# expect_group GROUP WHEN: the program switches the group when it handles the press,
# which a loaded machine delays; the group is read again until it is GROUP, for up
# to 5 s.
expect_group() {
    local got deadline=$((SECONDS + 5))
    while :; do
        got=$("$xkbgroup") || fail "$2: cannot read the keyboard group"
        [ "$got" != "$1" ] || return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "$2: the X server's keyboard group expected $1, got $got"
        sleep 0.1
    done
}

# indicator NAME: screenshot with the pointer away from the indicator (a hovered
# panel changes colour), taken again until the indicator holds still, then the
# indicator's pixels as E2E_TMP/NAME.png.
indicator() {
    local before=$E2E_TMP/$1.before.png deadline=$((SECONDS + 5))
    e2e_move bare
    e2e_screenshot "$1"
    e2e_crop "$E2E_SHOT" 0 40 71 40 "$E2E_TMP/$1.png"
    while :; do
        cp "$E2E_TMP/$1.png" "$before"
        sleep 0.2
        import -window root "$E2E_SHOT"
        e2e_crop "$E2E_SHOT" 0 40 71 40 "$E2E_TMP/$1.png"
        [ "$(e2e_pixels_differing "$before" "$E2E_TMP/$1.png")" != 0 ] || break
        [ "$SECONDS" -lt "$deadline" ] || fail "$1: the indicator does not stop changing"
    done
}

# press_indicator: one click, kept apart from the next one so that the two never
# make a double-click: the pause is the point here, a gap longer than a double-click's.
press_indicator() {
    e2e_click indicator
    sleep 0.5
}

same() { [ "$(e2e_pixels_differing "$E2E_TMP/$1.png" "$E2E_TMP/$2.png")" = 0 ]; }

expect_group 0 "at start"
indicator start
e2e_expect_tag "$E2E_SHOT" EN "at start"

press_indicator
expect_group 1 "after one press"
indicator one
e2e_expect_tag "$E2E_SHOT" DE "after one press"
! same one start || fail "after one press the indicator looks as it did at start"

press_indicator
expect_group 2 "after two presses"
indicator two
e2e_expect_tag "$E2E_SHOT" RU "after two presses"
if same two start || same two one; then
    fail "after two presses the indicator looks as it did before"
fi

press_indicator
expect_group 0 "after three presses"
indicator three
e2e_expect_tag "$E2E_SHOT" EN "after three presses"
same three start || fail "after three presses the indicator differs from the start ($(e2e_pixels_differing "$E2E_TMP/three.png" "$E2E_TMP/start.png") pixels)"

# Each press of a double-click counts.
read -r x y < <(e2e_point indicator)
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
expect_group 2 "after a double-click"
indicator double
same double two || fail "after a double-click the indicator does not show the third layout as before"

# A switch made outside the program shows only at the next refresh: a press in
# the query box, a press on the clear button. (The release of Shift refreshes
# too, but xdotool types Shift in the first group, locking that group while it
# does, so that refresh cannot be driven from here.)
"$xkbgroup" lock 1 || fail "cannot lock the keyboard group"
indicator outside
same outside double || fail "the indicator changed with no refresh event"
e2e_click query
indicator query
same query one || fail "after a press in the query box the indicator does not show the layout set outside (DE)"
"$xkbgroup" lock 0 || fail "cannot lock the keyboard group"
e2e_click clear
indicator clear
same clear start || fail "after a press on the clear button the indicator does not show the layout set outside (EN)"

e2e_close
