#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Zoom on a 1920 x 1080 screen: each step scales the window and centres it on
# the screen, keeps its left edge and title bar on the screen when it is larger,
# and rebuilds the engine grid for the new size.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
e2e_start_program "$program_dir"
e2e_expect_geometry 360 200 1200 680 "at start"

# One step in: 1500 x 850 at (1920 div 2 - 1500 div 2, 1080 div 2 - 850 div 2).
e2e_click zoomin
e2e_expect_geometry 210 115 1500 850 'after one click on ">"'

# The grid was rebuilt for the grid area of 1075 x 750: cells 268 wide
# (round(268.75) - 1) in two rows of 375, from y 100 under the two 50-pixel bars.
e2e_move 1200 25
e2e_screenshot zoomed-in
e2e_expect_pixel "$E2E_SHOT" 265 250 82,24,24 "one step in: first engine button"
e2e_expect_pixel "$E2E_SHOT" 266 250 0,0,0 "one step in: right strip of the first engine button"
e2e_expect_pixel "$E2E_SHOT" 267 250 0,0,0 "one step in: right strip of the first engine button"
e2e_expect_pixel "$E2E_SHOT" 268 250 82,24,24 "one step in: second engine button"
e2e_expect_pixel "$E2E_SHOT" 100 474 0,0,0 "one step in: bottom strip of the first engine button"
e2e_expect_pixel "$E2E_SHOT" 100 475 82,24,24 "one step in: fifth engine button"
# Left of the query box, whose focus frame lines its own edge.
e2e_expect_pixel "$E2E_SHOT" 50 99 0,0,0 "one step in: search bar, now 50 high"

# "<" (89 wide at 1145 after the step) takes it back to the design size and place.
e2e_click 1189 25
e2e_expect_geometry 360 200 1200 680 'after ">" then "<"'

# Three steps in: 1875 x 1063 at 23,9, then 2344 x 1329, centred at -212,-124
# but held at 0,0. The second and third clicks find ">" where the previous step
# put it.
e2e_click zoomin
e2e_expect_geometry 210 115 1500 850 'after one more click on ">"'
e2e_click 1278 25
e2e_expect_geometry 23 9 1875 1063 'after two clicks on ">"'
e2e_click 1598 31
e2e_expect_geometry 0 0 2344 1329 'after three clicks on ">"'
e2e_screenshot zoomed-in-thrice

# The title bar is on the screen, its "x" past the right edge. Drag the window
# by the bare title bar (between the buttons from the left, 1249 wide, and
# those from the right, from 1789) until its "x" shows, and close.
e2e_drag 1500 30 -500 0
e2e_expect_geometry -500 0 2344 1329 "after a drag on the bare title bar"
e2e_close $((2344 - 35)) 40
