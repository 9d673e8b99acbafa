#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A query typed in the wrong layout, with the layouts us and ru: "Ghbdtn" typed in
# the US layout, Pause, and the query is "Привет", searched with Enter, while the
# X server's keyboard group is the Russian one and the indicator reads RU;
# Ctrl+Shift+R, pressed in the Russian layout, brings "Ghbdtn" back and the US
# layout with it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
if [ $# -lt 2 ] || [ ! -x "$2" ]; then
    fail "usage: $0 <tarvolin> <e2e_xkbgroup>"
fi
xkbgroup=$2

e2e_start_xvfb us,ru
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
e2e_start_program "$program_dir"

group() { "$xkbgroup" || fail "cannot read the keyboard group"; }
group_is() { [ "$(group)" = "$1" ]; }

e2e_click query
group_is 0 || fail "at start the keyboard group expected 0, got $(group)"
e2e_type "Ghbdtn"

e2e_key Pause
e2e_wait 5 "the Russian layout after Pause" group_is 1
e2e_move bare
e2e_screenshot russian
e2e_expect_tag "$E2E_SHOT" RU "after Pause"
e2e_key Return
e2e_expect_opened "Enter after Pause" \
    "https://example.com/search?q=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"

# Ctrl+Shift+R, pressed in the Russian layout (the key of R types "к" there): the
# whole query, selected by the click, goes back to the US layout.
e2e_click query
e2e_key ctrl+shift+Cyrillic_ka
e2e_wait 5 "the US layout after Ctrl+Shift+R" group_is 0
e2e_move bare
e2e_screenshot english
e2e_expect_tag "$E2E_SHOT" EN "after Ctrl+Shift+R"
e2e_key Return
e2e_expect_opened "Enter after Ctrl+Shift+R" \
    "https://example.com/search?q=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82" \
    "https://example.com/search?q=Ghbdtn"

e2e_close
