#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window as a screen reader sees it, through AT-SPI on a private D-Bus session:
# every button a push button with a name a listener understands and a press action,
# the query box, the lists and the editor named and read as what they are, the key of
# each button given with its action, and the program's hidden helpers left out. A press
# through the action searches as a click does, names follow what the buttons show,
# Alt with a digit searches with that engine on the real keyboard, and an entry
# forgotten with Delete gives the keyboard to the next one, which is heard. What happened
# arrives as a new description of the control with the keyboard: a search, an opened
# address, the number of suggestions, the go button's switch, a zoom step's new size,
# each with few events; the engine marked from the keyboard arrives as the focus. On a
# GNOME desktop, where Qt starts GTK for its theme, the program is one application.
#
# The helper e2e_accessibility.py beside this script plays the screen reader: it
# turns the desktop's accessibility on, as a screen reader does at its start, and
# the program's toolkit follows that switch on its own.

# e2e_init starts the test's own session bus, which starts the accessibility bus.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
# python3-gi belongs to Debian's own Python, whatever else PATH offers.
reader=(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/e2e_accessibility.py")
"${reader[0]}" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "missing: Python's AT-SPI binding (Debian packages python3-gi, gir1.2-atspi-2.0); scripts/test installs them"

e2e_start_xvfb
# The accessibility bus, started on demand by the session bus, lives in the test's
# home and runtime folder too, and needs the display, which came after the bus.
dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_CACHE_HOME \
    XDG_DATA_HOME DISPLAY LC_ALL || fail "cannot pass the test's environment to the session bus"
program_dir=$(e2e_program_dir)
e2e_write_text_list "$program_dir/search.txt" "${E2E_ENGINES[@]}" "no engine here"

"${reader[@]}" enable || fail "the accessibility bus did not turn on"
# The events the window sends, as a screen reader hears them, from the start on.
events=$E2E_TMP/events
"${reader[@]}" watch "$events" &
e2e_track $!
watching() { grep -qx ready "$events" 2>/dev/null; }
e2e_wait 10 "the event watcher to listen" watching
# A GNOME desktop, on which Qt starts GTK for its platform theme. The question about
# the key that brings the window up, which a first start there asks, is answered
# already (declined), so that the window keeps the keyboard.
export XDG_CURRENT_DESKTOP=GNOME
e2e_write_text_list "$program_dir/settings.txt" "Shortcut="
e2e_start_program "$program_dir"

# events_since LINE: the events recorded after the first LINE lines.
events_since() { tail -n +"$(($1 + 1))" "$events"; }
event_count() { wc -l <"$events"; }
# expect_announced MARK NEWS WHAT: a new description NEWS on some control, after MARK lines.
expect_announced() {
    local mark=$1 news=$2 what=$3
    announced() { events_since "$mark" | grep -q "^object:property-change:accessible-description	.*	${news}\$"; }
    e2e_wait 5 "$what to be announced as \"$news\"" announced
}

# expect_shown WHEN LINE...: each line (role, name, actions, keys) among the controls
# that show.
expect_shown() {
    local when=$1 line tree
    shift
    tree=$("${reader[@]}" tree 10) || fail "$when: the window could not be read"
    for line in "$@"; do
        grep -Fxq -- "$line" <<<"$tree" || fail "$when: expected the control
    $line
among
$(sed 's/^/    /' <<<"$tree")"
    done
}

tab=$'\t'
expect_shown "at start" \
    "push button${tab}Edit${tab}Press${tab}Alt+E" \
    "push button${tab}Color${tab}Press${tab}Alt+C" \
    "push button${tab}Folder${tab}Press${tab}Alt+F" \
    "push button${tab}Page${tab}Press${tab}Alt+P" \
    "push button${tab}Help${tab}Press${tab}F1" \
    "push button${tab}Zoom out${tab}Press${tab}Ctrl+-" \
    "push button${tab}Zoom in${tab}Press${tab}Ctrl+=" \
    "push button${tab}Minimise${tab}Press${tab}Ctrl+M" \
    "push button${tab}Close window${tab}Press${tab}Ctrl+Q" \
    "push button${tab}Keyboard layout: EN${tab}Press${tab}Alt+L" \
    "push button${tab}Clear query${tab}Press${tab}Esc" \
    "push button${tab}Search with the default engine${tab}Press${tab}Return" \
    "push button${tab}Example${tab}Press${tab}Alt+1" \
    "push button${tab}Wiki${tab}Press${tab}Alt+2" \
    "push button${tab}Code${tab}Press${tab}Alt+5" \
    "push button${tab}Empty engine slot${tab}Press${tab}Alt+6"
# One application of the program, Qt's: GTK, started by the platform theme, stays off
# the bus (a screen reader would list the program twice).
applications=$("${reader[@]}" apps "$E2E_PROGRAM_PID")
[ "$applications" = Qt ] || fail "the program is on the accessibility bus as these applications:
$applications"
tree=$("${reader[@]}" tree 10)
# The suggestions show only while the history gives way to them (below).
for name in Query History; do
    grep -q "${tab}${name}${tab}" <<<"$tree" || fail "no control named $name shows:
$tree"
done
grep -q "^text${tab}Query${tab}" <<<"$tree" || fail "the query box is not read as text:
$tree"
grep -q "^list${tab}History${tab}" <<<"$tree" || fail "the history is not read as a list:
$tree"
if grep -q "^filler" <<<"$tree"; then
    fail "fillers remain:
$tree"
fi
# The helpers that only the program presses are no controls of the window.
all=$("${reader[@]}" all 10)
if grep -Pq "\t(Load|col|Search1)\t" <<<"$all" || [ "$(grep -c "${tab}Example${tab}" <<<"$all")" -ne 1 ]; then
    fail "a hidden helper is among the controls:
$all"
fi

# A search through the press action arrives at the desktop as a click's does, and is told.
e2e_click query
e2e_type cats
mark=$(event_count)
"${reader[@]}" press Wiki
e2e_expect_opened "Wiki pressed through its action" "https://example.org/wiki/cats"
expect_announced "$mark" "Searched with Wiki" "the search with Wiki"

# The go button's name follows its caption, and the query box tells of the switch. The
# search left the query selected: End keeps it, for the ending to follow.
e2e_key End
mark=$(event_count)
e2e_type .org
expect_announced "$mark" "Enter opens the address" "the go button's switch"
"${reader[@]}" wait-name "Open address" 5
"${reader[@]}" press "Open address"
e2e_expect_opened "the go button pressed through its action" \
    "https://example.org/wiki/cats" "http://www.cats.org"

# Alt with a digit on the real keyboard: the search, and no digit in the query.
mark=$(event_count)
e2e_key alt+1
expect_announced "$mark" "Searched with Example" "Alt+1's search"
e2e_expect_opened "Alt+1" \
    "https://example.org/wiki/cats" "http://www.cats.org" "https://example.com/search?q=cats.org"
query=$("${reader[@]}" text Query)
[ "$query" = cats.org ] || fail "after Alt+1 the query box holds \"$query\", expected \"cats.org\""

# Typing what the history holds brings the suggestions forward, read as a list, and
# their number is told.
e2e_key Escape
mark=$(event_count)
e2e_type cat
suggestions_read_as_a_list() { grep -q "^list${tab}Suggestions${tab}" <<<"$("${reader[@]}" tree 10)"; }
e2e_wait 5 "the suggestions to be read as a list" suggestions_read_as_a_list
expect_announced "$mark" "2 suggestions" "the suggestions"

# Delete forgets the selected suggestion ("cats.org"): the entry that takes its place is
# heard taking the keyboard, and the query stays.
e2e_key Tab Down Up
heard=$E2E_TMP/heard
"${reader[@]}" await-focus cats 10 >"$heard" 2>&1 &
listener=$!
e2e_wait 5 "the listener for the suggestions" grep -qx ready "$heard"
e2e_key Delete
wait "$listener" || fail "after Delete in the suggestions: $(cat "$heard")"
grep -qx "list item${tab}cats" "$heard" || fail "after Delete the next entry was heard as: $(cat "$heard")"
query=$("${reader[@]}" text Query)
[ "$query" = cat ] || fail "after Delete in the suggestions the query box holds \"$query\", expected \"cat\""
e2e_key shift+Tab

# A zoom step: its new size told, with few events for all the controls it moves and the
# grid it builds anew.
mark=$(event_count)
e2e_key ctrl+equal
expect_announced "$mark" "Zoomed in: 1500 by 850" "the zoom step"
e2e_settle 0.5
zoom_events=$(events_since "$mark" | wc -l)
say "a zoom step sent $zoom_events events"
# The grid hidden and shown, the news: not an event for each of its buttons.
[ "$zoom_events" -le 6 ] || fail "a zoom step sent $zoom_events events:
$(events_since "$mark" | sort | uniq -c | sort -rn)"
e2e_key ctrl+minus

# Shift+Tab from the query reaches the grid: the marked engine is the focus.
mark=$(event_count)
e2e_key shift+Tab
engine_focused() { events_since "$mark" | grep -q "^focus:	push button	Example\$\|^object:state-changed:focused	push button	Example\$"; }
e2e_wait 5 "the first engine to be the focus" engine_focused
mark=$(event_count)
e2e_key Right Return
engine_focused() { events_since "$mark" | grep -q "	push button	Wiki\$"; }
e2e_wait 5 "Wiki to be the focus" engine_focused
expect_announced "$mark" "Searched with Wiki" "Enter on the marked engine"
e2e_key Tab

# The editor's buttons show once "Edit" is pressed through its action, and the
# keyboard is in the engine list.
mark=$(event_count)
"${reader[@]}" press Edit
"${reader[@]}" wait-name Save 5
editor_focused() { events_since "$mark" | grep -q "^focus:	text	Engine list\$\|^object:state-changed:focused	text	Engine list\$"; }
e2e_wait 5 "the engine list to have the keyboard" editor_focused
expect_shown "with the editor open" \
    "push button${tab}Save${tab}Press${tab}Ctrl+S" \
    "push button${tab}Close${tab}Press${tab}Esc"
grep -q "^text${tab}Engine list${tab}" <<<"$("${reader[@]}" tree 10)" ||
    fail "the engine list editor is not read as text"

# Esc closes the editor, and the keyboard is back in the query box.
mark=$(event_count)
e2e_key Escape
query_focused() { events_since "$mark" | grep -q "^focus:	text	Query\$\|^object:state-changed:focused	text	Query\$"; }
e2e_wait 5 "the query box to have the keyboard again" query_focused

# The colour dialog's cells are named after their colours.
"${reader[@]}" press Color
dialog=$("${reader[@]}" dialog "Select Color" 10)
cells=$(grep -c "^table cell${tab}" <<<"$dialog" || true)
[ "$cells" -eq 64 ] || fail "the colour dialog shows $cells named cells, expected 48 basic and 16 custom:
$dialog"
grep -q "^table${tab}Basic colours${tab}" <<<"$dialog" || fail "no table of basic colours:
$dialog"
grep -q "^table cell${tab}black, #000000${tab}" <<<"$dialog" || fail "no cell named black:
$dialog"
e2e_key Escape
"${reader[@]}" gone "Select Color" 10

"${reader[@]}" press "Close window"
e2e_wait 10 "the program to end after Close window was pressed through its action" e2e_program_ended
[ "$E2E_PROGRAM_STATUS" -eq 0 ] || fail "the program ended with status $E2E_PROGRAM_STATUS"
say "the program ended with status 0"
