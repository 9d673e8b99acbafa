#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line: --help and --version answer without a display and end with status 0;
# anything else on the line is named and ends with status 2; a start without a display,
# or with one that does not answer, says so in one line and ends with status 1, never
# with a core dump. None of them makes the folder of the user's files.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
program_dir=$(e2e_program_dir)

# run ARGUMENT...: the program's status, stdout and stderr in STATUS, OUT and ERR;
# run_without_display the same with neither X11 nor Wayland in the environment.
run() {
    STATUS=0
    (cd / && exec "$program_dir/tarvolin" "$@") >"$E2E_TMP/out" 2>"$E2E_TMP/err" || STATUS=$?
    OUT=$(cat "$E2E_TMP/out")
    ERR=$(cat "$E2E_TMP/err")
}
run_without_display() {
    (unset DISPLAY WAYLAND_DISPLAY && run "$@" && keep_result)
    source "$E2E_TMP/result"
}
# A run in a subshell hands its result back through a file.
keep_result() {
    printf 'STATUS=%q\nOUT=%q\nERR=%q\n' "$STATUS" "$OUT" "$ERR" >"$E2E_TMP/result"
}

expect() {
    local what=$1 status=$2
    [ "$STATUS" -eq "$status" ] || fail "$what: status $STATUS, expected $status (stderr: $ERR)"
    [ ! -e "$XDG_DATA_HOME/tarvolin" ] || fail "$what: the folder of the files was made"
}

one_line() {
    [ -n "$ERR" ] && [ "$(printf '%s\n' "$ERR" | wc -l)" -eq 1 ] ||
        fail "$1: expected one line on stderr, got: $ERR"
    [ -z "$OUT" ] || fail "$1: expected nothing on stdout, got: $OUT"
}

# --- the options that answer --------------------------------------------------------------
run_without_display --help
expect "--help" 0
for option in --background --help --version; do
    grep -q -- "^ *$option " <<<"$OUT" || fail "--help does not list $option: $OUT"
done
[[ $OUT == "Usage: tarvolin "* ]] || fail "--help does not start with the usage: $OUT"
[ -z "$ERR" ] || fail "--help wrote to stderr: $ERR"

run_without_display --version
expect "--version" 0
[[ $OUT =~ ^Tarvolin\ [0-9]+\.[0-9]+$ ]] || fail "--version printed \"$OUT\""
[ -z "$ERR" ] || fail "--version wrote to stderr: $ERR"
say "--help and --version answered without a display"

# --- what the program does not understand -------------------------------------------------
for arguments in "--frobnicate" "-x" "search words" "--help --version" "--background --help" \
    "--version=2"; do
    read -ra words <<<"$arguments"
    run "${words[@]}"
    expect "$arguments" 2
    one_line "$arguments"
    # The argument not understood: the first, or the second option of two.
    case $arguments in
    "--help --version") named=--version ;;
    "--background --help") named=--help ;;
    *) named=${words[0]} ;;
    esac
    [[ $ERR == *"'$named'"* ]] || fail "$arguments: the message does not name $named: $ERR"
done
say "arguments not understood were named, status 2"

# --- no display ---------------------------------------------------------------------------
for option in "" --background; do
    run_without_display ${option:+"$option"}
    expect "no display ${option:-(no option)}" 1
    one_line "no display ${option:-(no option)}"
    [[ $ERR == *display* ]] || fail "no display: the message does not say why: $ERR"
done

# A display that is named but does not answer: the window module's toolkit finds out.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
rm -rf "$XDG_DATA_HOME/tarvolin"
ulimit -c unlimited 2>/dev/null || true
(DISPLAY=:$display && export DISPLAY && unset WAYLAND_DISPLAY && run && keep_result)
source "$E2E_TMP/result"
[ "$STATUS" -eq 1 ] || fail "a display that does not answer: status $STATUS, expected 1 (stderr: $ERR)"
one_line "a display that does not answer"
[[ $ERR == *":$display"* ]] || fail "a display that does not answer is not named: $ERR"
say "no display, and a display that does not answer: one line each, status 1"
