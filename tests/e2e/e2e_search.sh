#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's main job from end to end: with an engine list and a history
# next to the executable, type as a person would, search with Enter, a
# suggestion and an engine button, and find the exact addresses handed to the
# desktop and the queries, newest first, in the history written at the close.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb
e2e_keyboard_holds "naïve café+x & C#?"
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
e2e_write_text_list "$program_dir/hist.txt" "Example.org" "café au lait" "older query"
cp "$program_dir/search.txt" "$E2E_TMP/search.before"
e2e_start_program "$program_dir"

# The query box has the focus after the start-up; a click there is what a person
# does anyway.
e2e_click query

# A typed address opens as typed, with "http://www." in front of a bare domain;
# the history keeps the letter case the entry was first stored with.
e2e_type "example.org"
e2e_key Return
e2e_expect_opened "Enter on example.org" "http://www.example.org"

# A programmer's query holding an ending inside its words is searched; the
# query searched is selected, so that the next one typed replaces it.
e2e_type "subprocess.run timeout"
e2e_key Return
e2e_expect_opened "Enter on subprocess.run timeout" \
    "http://www.example.org" \
    "https://example.com/search?q=subprocess.run%20timeout"

# Esc clears; Down takes the first suggestion; Enter searches it with the first
# engine, whose parameters escape the space and the non-ASCII letter.
e2e_key Escape
e2e_type "caf"
e2e_key Down
e2e_key Return
e2e_expect_opened "Down and Enter on the suggestion for caf" \
    "http://www.example.org" \
    "https://example.com/search?q=subprocess.run%20timeout" \
    "https://example.com/search?q=caf%C3%A9%20au%20lait"

# Presses on the first button's grid lines (its right line is x = 212 and 213 of
# the window, its bottom line y = 378 and 379) search nothing, and a drag from
# them does not move the window.
e2e_click clear
e2e_type "naïve café+x & C#?"
e2e_screenshot typed
e2e_click 212 180
e2e_click 100 379
e2e_geometry
window_x=$E2E_X window_y=$E2E_Y
e2e_drag 213 250 60 40
e2e_drag 150 378 60 40
e2e_expect_geometry "$window_x" "$window_y" 1200 680

# The second engine button (second cell of the first of two rows of 300): its
# prefix ends in a path, where the query's "?" and "#" are escaped, and "+" as
# anywhere in a path.
e2e_click 321 230
e2e_expect_opened "a click on the second engine button, after presses on grid lines" \
    "http://www.example.org" \
    "https://example.com/search?q=subprocess.run%20timeout" \
    "https://example.com/search?q=caf%C3%A9%20au%20lait" \
    "https://example.org/wiki/na%C3%AFve%20caf%C3%A9%2Bx%20&%20C%23%3F"

# Enter searches the same query with the first engine, whose prefix ends in the
# parameters: there the query's "+", "&" and "=" are escaped.
e2e_key Return
e2e_expect_opened "Enter on the typed query" \
    "http://www.example.org" \
    "https://example.com/search?q=subprocess.run%20timeout" \
    "https://example.com/search?q=caf%C3%A9%20au%20lait" \
    "https://example.org/wiki/na%C3%AFve%20caf%C3%A9%2Bx%20&%20C%23%3F" \
    "https://example.com/search?q=na%C3%AFve%20caf%C3%A9%2Bx%20%26%20C%23?"

e2e_close
e2e_write_text_list "$E2E_TMP/hist.expected" "naïve café+x & C#?" "café au lait" \
    "subprocess.run timeout" "Example.org" "older query"
e2e_expect_file_bytes "$program_dir/hist.txt" "$E2E_TMP/hist.expected" "the history written at the close"
e2e_expect_file_bytes "$program_dir/search.txt" "$E2E_TMP/search.before" "the engine list, which only the editor writes"
say "screenshot kept: $E2E_SHOT"
