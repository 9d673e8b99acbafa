#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Files that are no files: a FIFO, or a link to /dev/zero, where the program
# expects each of its three files. The start-up takes it for a file it cannot
# read and stops there; the window still answers (a typed address opens), "x"
# ends the program, the FIFO or the link is still there, and every other file is
# as it was. A compose table named by XCOMPOSEFILE that is a FIFO is passed over
# as well: the window answers the first key.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb

# Each file as the program itself writes it, so that a rewrite at the close
# leaves the same bytes.
write_files() {
    e2e_write_engines "$1"
    e2e_write_text_list "$1/settings.txt" "Color1=\$00302010" "ButtonColor=Color" \
        "ButtonEdit=Edit" "ButtonPage=Page" "ButtonSave=Save" "ButtonClose=Close" \
        "ButtonFolder=Folder"
    e2e_write_text_list "$1/hist.txt" "older query" "oldest query"
}

# is_special NAME KIND: NAME is still the FIFO or the link to /dev/zero.
is_special() {
    case $2 in
    FIFO) [ -p "$1" ] && [ ! -L "$1" ] ;;
    /dev/zero) [ -L "$1" ] && [ "$(readlink "$1")" = /dev/zero ] ;;
    esac
}

# run_with FILE KIND
run_with() {
    local file=$1 kind=$2 program_dir other
    local what="$file as a link to $kind"
    [ "$kind" = FIFO ] && what="$file as a FIFO"
    say "--- $what"
    program_dir=$(e2e_program_dir)
    write_files "$program_dir"
    rm -f "$program_dir/$file"
    case $kind in
    FIFO) mkfifo "$program_dir/$file" ;;
    /dev/zero) ln -s /dev/zero "$program_dir/$file" ;;
    esac
    rm -rf "$E2E_TMP/before"
    mkdir "$E2E_TMP/before"
    for other in settings.txt search.txt hist.txt; do
        [ "$other" = "$file" ] || cp "$program_dir/$other" "$E2E_TMP/before/$other"
    done

    e2e_forget_opened
    e2e_start_window "$program_dir"
    # The start-up stopped before it gave the query box the focus.
    e2e_click query
    e2e_type "https://example.org/"
    e2e_key Return
    e2e_expect_opened "$what: Enter on a typed address" "https://example.org/"
    e2e_close

    is_special "$program_dir/$file" "$kind" ||
        fail "$what: it was replaced: $(ls -l "$program_dir/$file" 2>&1)"
    for other in settings.txt search.txt hist.txt; do
        [ "$other" = "$file" ] ||
            e2e_expect_file_bytes "$program_dir/$other" "$E2E_TMP/before/$other" "$what: $other"
    done
    # The three files, the executable and the window module.
    [ "$(find "$program_dir" -mindepth 1 | wc -l)" -eq 5 ] ||
        fail "$what: files left behind: $(ls -A "$program_dir")"
}

for file in settings.txt search.txt hist.txt; do
    run_with "$file" FIFO
    run_with "$file" /dev/zero
done

# The keyboard library would wait for the FIFO's writer at the first key.
say "--- XCOMPOSEFILE as a FIFO"
program_dir=$(e2e_program_dir)
write_files "$program_dir"
mkfifo "$E2E_TMP/compose.fifo"
export XCOMPOSEFILE=$E2E_TMP/compose.fifo
e2e_forget_opened
e2e_start_program "$program_dir"
e2e_click query
e2e_type "https://example.org/"
e2e_key Return
e2e_expect_opened "XCOMPOSEFILE as a FIFO: Enter on a typed address" "https://example.org/"
e2e_close
unset XCOMPOSEFILE
[ -p "$E2E_TMP/compose.fifo" ] || fail "the compose FIFO was replaced"
