#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A full disk under the file folder: every file is left either complete
# as it was or complete as the program meant to write it, never cut short, and
# no temporary file stays behind; a file that the close cannot write is said in a
# box (answered "Go On" here), and one that a signal's end cannot write in one line
# on standard error and the status 1. The disk is a small tmpfs where the test may
# mount one (as root), otherwise a limit on the size of the files the program
# writes stands in for it (E2E_FULL_DISK=limit chooses the limit anyway).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

disk=$E2E_TMP/disk
mkdir "$disk"
e2e_local_cleanup() {
    if mountpoint -q "$disk"; then
        umount "$disk"
    fi
}
# The program is the executable and the window module beside it.
window_module=$(dirname "$E2E_PROGRAM")/tarvolin-window.so
exe_kib=$((($(stat -c %s "$E2E_PROGRAM") + $(stat -c %s "$window_module") + 1023) / 1024))
if [ "${E2E_FULL_DISK:-}" != limit ] && [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o "size=$((exe_kib + 512))k,mode=0755" tarvolin-e2e "$disk" 2>/dev/null; then
    mode=tmpfs
    program_dir=$disk/program
    mkdir "$program_dir"
    cp "$E2E_PROGRAM" "$program_dir/tarvolin"
    cp "$window_module" "$program_dir/"
else
    mode=limit
    program_dir=$(e2e_program_dir)
fi
say "full disk by $mode"

# The old files, none of them in the form the program writes, so that a rewrite
# shows: settings as UTF-8, a history of 400 entries (about 26 KB once written).
write_old_files() {
    e2e_write_engines "$program_dir"
    {
        printf '\xef\xbb\xbf'
        printf '%s\r\n' "Color1=\$00302010" "ButtonFolder=Ordner"
    } >"$program_dir/settings.txt"
    seq -f 'older query number %g' 400 >"$program_dir/hist.txt"
    mkdir -p "$E2E_TMP/old"
    cp "$program_dir/settings.txt" "$program_dir/search.txt" "$program_dir/hist.txt" "$E2E_TMP/old/"
}

e2e_write_engines "$E2E_TMP" && mv "$E2E_TMP/search.txt" "$E2E_TMP/search.template"
# What the program means to write: the engine list with an "x" typed on a line of
# its own at its end, and at the close the settings and the history.
{
    cat "$E2E_TMP/search.template"
    printf 'x\n'
} >"$E2E_TMP/search.new"
e2e_write_text_list "$E2E_TMP/settings.new" "Color1=\$00302010" "ButtonColor=Color" \
    "ButtonEdit=Edit" "ButtonPage=Page" "ButtonSave=Save" "ButtonClose=Close" "ButtonFolder=Ordner"
mapfile -t old_queries < <(seq -f 'older query number %g' 400)
e2e_write_text_list "$E2E_TMP/hist.new" "https://example.org/" "${old_queries[@]}"

# fill_disk FREE: leaves FREE bytes of room on the disk (or lets the program write
# files of at most FREE bytes).
fill_disk() {
    if [ "$mode" = tmpfs ]; then
        rm -f "$disk/filler"
        dd if=/dev/zero of="$disk/filler" bs=64k status=none 2>/dev/null || true
        [ "$1" -eq 0 ] || truncate --size="-$1" "$disk/filler"
        say "room left on the disk: $(($(stat -f -c '%a * %S' "$disk")))"
    else
        export E2E_FILE_SIZE_LIMIT=$1
    fi
}

# expect_old_or_new FILE NEW WHAT: FILE is byte for byte the old one or NEW;
# prints which.
old_or_new() {
    if cmp -s "$program_dir/$1" "$E2E_TMP/old/$1"; then
        echo old
    elif [ -n "$2" ] && cmp -s "$program_dir/$1" "$2"; then
        echo new
    else
        echo "neither old nor new: $(od -An -tx1 "$program_dir/$1" | head -3)"
    fi
}

expect_files() { # SETTINGS SEARCH HISTORY: each "old" or "new"
    local got
    got="$(old_or_new settings.txt "$E2E_TMP/settings.new") $(old_or_new search.txt "$E2E_TMP/search.new") $(old_or_new hist.txt "$E2E_TMP/hist.new")"
    [ "$got" = "$*" ] || fail "settings, engine list and history expected $*, got $got"
    # The three files, the executable and the window module.
    [ "$(find "$program_dir" -mindepth 1 | wc -l)" -eq 5 ] ||
        fail "files left behind: $(ls -A "$program_dir")"
    say "settings, engine list and history: $got"
}

# The box that says a file was not kept: a second window named Tarvolin.
save_box_shown() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Tarvolin$' 2>/dev/null); do
        [ "$id" != "$E2E_WID" ] || continue
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Tarvolin ] || continue
        SAVE_BOX=$id
        return 0
    done
    return 1
}

# close_and_go_on: a click on x, which a file not written answers with a box; Esc
# in the box goes on without it.
close_and_go_on() {
    e2e_move close
    xdotool click 1
    e2e_wait 10 "the box that says a file was not kept" save_box_shown
    xdotool windowfocus --sync "$SAVE_BOX"
    xdotool key Escape
    e2e_wait 10 "the program to end after Go On" e2e_program_ended
    [ "$E2E_PROGRAM_STATUS" -eq 0 ] || fail "the program ended with status $E2E_PROGRAM_STATUS after Go On"
    say "the box said so, and Go On ended the program with status 0"
}

# edit_search_and_close saved|kept: types an "x" at the end of the engine list
# and saves it (a Save that fails leaves the editor open, to be closed), searches,
# and closes.
edit_search_and_close() {
    e2e_click edit
    # Below the last line: the caret goes to the end of the text.
    e2e_click 400 400
    e2e_key ctrl+End
    e2e_type "x"
    e2e_click 65 659 # Save
    [ "$1" = saved ] || e2e_click 195 659 # Close
    e2e_click query
    e2e_type "https://example.org/"
    e2e_key Return
    e2e_expect_opened "Enter on a typed address" "https://example.org/"
    close_and_go_on
}

e2e_start_xvfb

# Room for the small files, the settings and the engine list, but not for the
# history.
write_old_files
fill_disk 8192
e2e_forget_opened
e2e_start_program "$program_dir"
edit_search_and_close saved
expect_files new new old

# No room at all: the editor's Save fails, then the settings and, on its own, the
# history.
write_old_files
fill_disk 0
e2e_forget_opened
e2e_start_program "$program_dir"
edit_search_and_close kept
expect_files old old old

# No room at all, and the run ended by a signal: nobody to ask, so one line on
# standard error and the status 1.
write_old_files
fill_disk 0
e2e_forget_opened
e2e_start_program "$program_dir"
e2e_click query
e2e_type "https://example.org/"
e2e_key Return
e2e_expect_opened "Enter on a typed address" "https://example.org/"
kill -TERM "$E2E_PROGRAM_PID"
e2e_wait 10 "the program to end after SIGTERM" e2e_program_ended
[ "$E2E_PROGRAM_STATUS" -eq 1 ] || fail "the program ended with status $E2E_PROGRAM_STATUS after SIGTERM on a full disk"
lost=$(grep -c 'were not kept' "$E2E_TMP/program.log" || true)
[ "$lost" -eq 1 ] || fail "expected one line that says what was not kept, got: $(cat "$E2E_TMP/program.log")"
grep -q "hist.txt.*The queries of this run were not kept" "$E2E_TMP/program.log" ||
    fail "the line names no history: $(cat "$E2E_TMP/program.log")"
say "$(grep 'were not kept' "$E2E_TMP/program.log")"
expect_files old old old
