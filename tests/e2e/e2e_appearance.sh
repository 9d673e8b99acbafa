#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The colours a person sees, read from screenshots: the window, the search bar,
# the engine grid's strips and the hover colour, for the default colour, a light
# window colour and a dark one from the settings file; and the settings file
# written back at the close.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb
program_dir=$(e2e_program_dir)
# The five engines of the harness: two rows of 300 pixels, four cells of 214 in the
# first row and one in the second; each cell has a 2-pixel strip on its right and
# its bottom.
e2e_write_engines "$program_dir"

hover=190,77,44

# check_colours NAME WINDOW SEARCHBAR: one run of the program with the current
# settings file, checked point by point.
check_colours() {
    local name=$1 window=$2 bar=$3
    e2e_start_program "$program_dir"
    e2e_move bare
    e2e_screenshot "$name"
    local shot=$E2E_SHOT
    e2e_expect_pixel "$shot" 780 20 "$window" "$name: bare title bar"
    e2e_expect_pixel "$shot" 600 5 "$window" "$name: \"?\" button"
    e2e_expect_pixel "$shot" 1000 600 "$window" "$name: history list"
    e2e_expect_pixel "$shot" 600 550 "$window" "$name: grid area without buttons"
    e2e_expect_pixel "$shot" 30 100 "$window" "$name: first engine button"
    e2e_expect_pixel "$shot" 1150 60 "$bar" "$name: query box"
    e2e_expect_pixel "$shot" 3 43 "$bar" "$name: keyboard layout indicator"
    e2e_expect_pixel "$shot" 120 45 "$bar" "$name: clear button"
    e2e_expect_pixel "$shot" 212 200 "$bar" "$name: right strip of the first engine button"
    e2e_expect_pixel "$shot" 213 200 "$bar" "$name: right strip of the first engine button"
    e2e_expect_pixel "$shot" 211 200 "$window" "$name: first engine button beside its strip"
    e2e_expect_pixel "$shot" 100 378 "$bar" "$name: bottom strip of the first engine button"
    e2e_expect_pixel "$shot" 100 379 "$bar" "$name: bottom strip of the first engine button"
    e2e_expect_pixel "$shot" 100 380 "$window" "$name: fifth engine button below the strip"

    # Hover: the second engine button and the title bar's "?" take the hover
    # colour while the pointer is over them and their parent's colour after.
    e2e_move 321 230
    e2e_screenshot "$name-hover-engine"
    e2e_expect_pixel "$E2E_SHOT" 230 100 "$hover" "$name: hovered engine button"
    e2e_expect_pixel "$E2E_SHOT" 426 100 "$bar" "$name: strip of the hovered engine button"
    e2e_expect_pixel "$E2E_SHOT" 30 100 "$window" "$name: first engine button while the second is hovered"
    e2e_move help
    e2e_screenshot "$name-hover-help"
    e2e_expect_pixel "$E2E_SHOT" 575 5 "$hover" "$name: hovered \"?\""
    e2e_expect_pixel "$E2E_SHOT" 230 100 "$window" "$name: engine button after the pointer left"
    e2e_move clear
    e2e_screenshot "$name-hover-clear"
    e2e_expect_pixel "$E2E_SHOT" 75 45 "$hover" "$name: hovered clear button"
    e2e_expect_pixel "$E2E_SHOT" 575 5 "$window" "$name: \"?\" after the pointer left"
    e2e_move bare
    e2e_screenshot "$name-left"
    e2e_expect_pixel "$E2E_SHOT" 75 45 "$bar" "$name: clear button after the pointer left"

    e2e_close
}

# expect_settings NAME COLOUR_TEXT: the seven lines written at the close.
expect_settings() {
    e2e_write_text_list "$E2E_TMP/settings.expected" "Color1=$2" "ButtonColor=Color" \
        "ButtonEdit=Edit" "ButtonPage=Page" "ButtonSave=Save" "ButtonClose=Close" "ButtonFolder=Ordner"
    e2e_expect_file_bytes "$program_dir/settings.txt" "$E2E_TMP/settings.expected" "$1: settings written at the close"
}

# The default window colour $00181852 (dark theme): the search bar is black.
check_colours default 82,24,24 0,0,0

# White $00FFFFFF (light theme): the search bar is $00696969.
e2e_write_text_list "$program_dir/settings.txt" "Color1=\$00FFFFFF" "ButtonFolder=Ordner"
check_colours white 255,255,255 105,105,105
expect_settings white clWhite

# A dark blue-grey $00A08070 (brightness 127): the search bar is each channel
# less 120, clamped at 0.
e2e_write_text_list "$program_dir/settings.txt" "Color1=\$00A08070" "ButtonFolder=Ordner"
check_colours dark 112,128,160 0,8,40
expect_settings dark "\$00A08070"

# A colour of the desktop ("clBtnFace", the face of buttons) on a GNOME desktop, where
# the program reads the desktop's theme itself: Adwaita's light grey, then the dark grey
# Qt gives a dark GTK theme once the desktop's settings name one; the query box's menu
# follows the desktop's switch back to light while the program runs. The question about
# the key that brings the window up, which a first start there asks, is answered
# already (declined), so that no box covers the window.
e2e_write_text_list "$program_dir/settings.txt" "Color1=clBtnFace" "ButtonFolder=Ordner" "Shortcut="
export XDG_CURRENT_DESKTOP=GNOME
e2e_start_program "$program_dir"
e2e_screenshot desktop-light
e2e_expect_pixel "$E2E_SHOT" 780 20 239,239,239 "the button face of a light desktop"
e2e_close
printf 'Net/ThemeName "Adwaita-dark"\n' >"$E2E_TMP/xsettingsd.conf"
xsettingsd -c "$E2E_TMP/xsettingsd.conf" >"$E2E_TMP/xsettingsd.log" 2>&1 &
e2e_track $!
settings_served() { grep -q "Took ownership of selection _XSETTINGS_S0" "$E2E_TMP/xsettingsd.log"; }
e2e_wait 5 "the desktop's settings to be served" settings_served
e2e_start_program "$program_dir"
e2e_screenshot desktop-dark
e2e_expect_pixel "$E2E_SHOT" 780 20 50,50,50 "the button face of a dark desktop"
# The query box's menu takes the desktop's colours, and follows a switch of the theme
# while the program runs. The menu opens below and right of the pointer.
e2e_click -b 3 600 60
e2e_screenshot desktop-dark-menu
e2e_expect_pixel "$E2E_SHOT" 606 70 39,39,39 "the query box's menu on a dark desktop"
e2e_key Escape
printf 'Net/ThemeName "Adwaita"\n' >"$E2E_TMP/xsettingsd.conf"
pkill -HUP -x xsettingsd
e2e_settle 0.5
e2e_click -b 3 600 60
e2e_screenshot desktop-light-menu
e2e_expect_pixel "$E2E_SHOT" 606 70 255,255,255 "the query box's menu once the desktop turned light"
e2e_key Escape
e2e_close
