#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A history whose newest entry is 50 MB in the file (25 million characters of
# several scripts) comes up taking at most a second more than the same history
# without it, keeps answering while a word of that entry is typed and a search
# is made, and closes, writing back the start of the long entry: its first 32767
# characters, the most a history entry keeps.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

e2e_start_xvfb
e2e_keyboard_holds "погода"

# write_history FILE [WITH_LONG_ENTRY]
write_history() {
    local phrase="weather berlin café Straße погода 東京 天気 example " chunk='' unit count i
    {
        printf '\xff\xfe'
        if [ $# -ge 2 ]; then
            for ((i = 0; i < 1000; i++)); do chunk+=$phrase; done
            unit=$(printf '%s' "$chunk" | iconv -f UTF-8 -t UTF-16LE | wc -c)
            count=$((50000000 / unit))
            for ((i = 0; i < count; i++)); do printf '%s' "$chunk"; done | iconv -f UTF-8 -t UTF-16LE
            printf '\r\n' | iconv -f UTF-8 -t UTF-16LE
        fi
        printf '%s\r\n' "older query" "oldest query" | iconv -f UTF-8 -t UTF-16LE
    } >"$1"
}

# The processor time the program has used so far, in milliseconds: unlike the time
# on the clock, a busy machine does not stretch it.
program_cpu_ms() {
    local fields
    read -r -a fields <"/proc/$E2E_PROGRAM_PID/stat"
    echo $(((fields[13] + fields[14]) * 1000 / $(getconf CLK_TCK)))
}

# start_measured DIR: starts the program; E2E_START_MS and E2E_START_CPU_MS are the
# time and the processor time from the launch to the start-up sequence done (the
# layout tag shown).
start_measured() {
    local before
    before=$(date +%s%N)
    e2e_start_program "$1"
    E2E_START_MS=$((($(date +%s%N) - before) / 1000000))
    E2E_START_CPU_MS=$(program_cpu_ms)
}

program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
write_history "$program_dir/hist.txt"
start_measured "$program_dir"
baseline_cpu_ms=$E2E_START_CPU_MS
e2e_close
say "without the long entry: up after ${E2E_START_MS} ms, ${baseline_cpu_ms} ms of processor time"

program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
write_history "$program_dir/hist.txt" long
cp "$program_dir/hist.txt" "$E2E_TMP/hist.before"
say "a history of $(stat -c %s "$program_dir/hist.txt") bytes"
start_measured "$program_dir"
say "with the long entry: up after ${E2E_START_MS} ms, ${E2E_START_CPU_MS} ms of processor time"
# A second more, stretched for a build with the sanitizers.
[ "$E2E_START_CPU_MS" -le $((baseline_cpu_ms + 1000 * ${E2E_TIME_SCALE:-1})) ] ||
    fail "the start-up took ${E2E_START_CPU_MS} ms of processor time with the long entry, ${baseline_cpu_ms} ms without it"

# A word of the long entry makes it the one suggestion.
e2e_click query
e2e_type "погода"
e2e_screenshot suggestion
e2e_key Escape
e2e_type "https://example.org/"
e2e_key Return
e2e_expect_opened "Enter on a typed address" "https://example.org/"
e2e_close
# The search moved to the top; the start of the long entry follows (32767 UTF-16
# code units, none of them half a pair in these scripts), then the older entries,
# written in the program's form (UTF-8, each line ended by LF) though read in the
# form of earlier versions.
{
    printf '%s\n' "https://example.org/"
    dd if="$E2E_TMP/hist.before" bs=2 skip=1 count=32767 status=none | iconv -f UTF-16LE -t UTF-8
    printf '%s\n' "" "older query" "oldest query"
} >"$E2E_TMP/hist.expected"
e2e_expect_file_bytes "$program_dir/hist.txt" "$E2E_TMP/hist.expected" "the history written at the close"
