#!/usr/bin/env bash
# The window as a screen reader sees it, through AT-SPI on a private D-Bus session:
# every button a push button with a name a listener understands and a press action,
# the query box, the lists and the editor named and read as what they are. A press
# through the action searches as a click does, names follow what the buttons show,
# and Alt with a digit searches with that engine on the real keyboard.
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
e2e_start_program "$program_dir"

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
    "push button${tab}Edit${tab}Press${tab}" \
    "push button${tab}Color${tab}Press${tab}" \
    "push button${tab}Folder${tab}Press${tab}" \
    "push button${tab}Page${tab}Press${tab}" \
    "push button${tab}Help${tab}Press${tab}" \
    "push button${tab}Zoom out${tab}Press${tab}Ctrl+-" \
    "push button${tab}Zoom in${tab}Press${tab}Ctrl+=" \
    "push button${tab}Minimise${tab}Press${tab}" \
    "push button${tab}Close window${tab}Press${tab}" \
    "push button${tab}Keyboard layout: EN${tab}Press${tab}" \
    "push button${tab}Clear query${tab}Press${tab}Esc" \
    "push button${tab}Search with the default engine${tab}Press${tab}Return" \
    "push button${tab}Example${tab}Press${tab}Alt+1" \
    "push button${tab}Wiki${tab}Press${tab}Alt+2" \
    "push button${tab}Code${tab}Press${tab}Alt+5" \
    "push button${tab}Empty engine slot${tab}Press${tab}Alt+6"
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

# A search through the press action arrives at the desktop as a click's does.
e2e_click query
e2e_type cats
"${reader[@]}" press Wiki
e2e_expect_opened "Wiki pressed through its action" "https://example.org/wiki/cats"

# The go button's name follows its caption.
e2e_type .org
"${reader[@]}" wait-name "Open address" 5
"${reader[@]}" press "Open address"
e2e_expect_opened "the go button pressed through its action" \
    "https://example.org/wiki/cats" "http://www.cats.org"

# Alt with a digit on the real keyboard: the search, and no digit in the query.
e2e_key alt+1
e2e_expect_opened "Alt+1" \
    "https://example.org/wiki/cats" "http://www.cats.org" "https://example.com/search?q=cats.org"
query=$("${reader[@]}" text Query)
[ "$query" = cats.org ] || fail "after Alt+1 the query box holds \"$query\", expected \"cats.org\""

# Typing what the history holds brings the suggestions forward, read as a list.
e2e_key Escape
e2e_type cat
suggestions_read_as_a_list() { grep -q "^list${tab}Suggestions${tab}" <<<"$("${reader[@]}" tree 10)"; }
e2e_wait 5 "the suggestions to be read as a list" suggestions_read_as_a_list

# The editor's buttons show once "Edit" is pressed through its action.
"${reader[@]}" press Edit
"${reader[@]}" wait-name Save 5
expect_shown "with the editor open" \
    "push button${tab}Save${tab}Press${tab}" \
    "push button${tab}Close${tab}Press${tab}"
grep -q "^text${tab}Engine list${tab}" <<<"$("${reader[@]}" tree 10)" ||
    fail "the engine list editor is not read as text"

"${reader[@]}" press "Close window"
e2e_wait 10 "the program to end after Close window was pressed through its action" e2e_program_ended
[ "$E2E_PROGRAM_STATUS" -eq 0 ] || fail "the program ended with status $E2E_PROGRAM_STATUS"
say "the program ended with status 0"
