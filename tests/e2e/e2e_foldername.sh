#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A program folder whose name is not UTF-8 text: the window could name none of its
# files, nor hand the folder or the manual to the desktop. The start is refused at
# once, with status 1 and a message that names the folder (each stray byte as
# \xHH); no window shows and nothing is written. A
# folder whose name is UTF-8 beyond ASCII starts as always.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb

# start_refused NAME SHOWN: the program in the folder NAME must refuse; the message
# names the folder as SHOWN.
start_refused() {
    local dir=$E2E_TMP/$1 status=0
    mkdir "$dir"
    cp "$E2E_PROGRAM" "$dir/tarvolin"
    cp "$(dirname "$E2E_PROGRAM")/tarvolin-window.so" "$dir/"
    # A window that came up would keep it running: the time limit ends it.
    timeout 20 "$dir/tarvolin" >"$E2E_TMP/program.log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "$2: the program ended with status $status, not 1"
    grep -qF "program folder $E2E_TMP/$2 is not UTF-8 text" "$E2E_TMP/program.log" ||
        fail "$2: the message does not name the folder: $(cat "$E2E_TMP/program.log")"
    [ "$(find "$dir" -mindepth 1 | wc -l)" -eq 2 ] || fail "$2: files were made: $(ls -A "$dir")"
    say "$2: refused, $(cat "$E2E_TMP/program.log")"
}

start_refused $'n\xffx' 'n\xFFx'
# A lone continuation byte, and a UTF-8 sequence cut short, among valid text.
start_refused $'caf\xc3\xa9 \x80\xe6\x9d' 'café \x80\xE6\x9D'

# A name of several scripts that is UTF-8 starts and keeps its files.
program_dir=$(e2e_program_dir "café 東京 погода")
e2e_write_engines "$program_dir"
e2e_start_program "$program_dir"
e2e_close
if [ ! -f "$program_dir/hist.txt" ] || [ ! -f "$program_dir/settings.txt" ]; then
    fail "the folder with a UTF-8 name did not get its files: $(ls -A "$program_dir")"
fi
say "a UTF-8 name beyond ASCII: started and saved"
