#!/usr/bin/env bash
# scripts/licence-headers on a small tree of its own: the check names exactly the files
# that must carry the licence line and lack it, --add puts the line where each file's
# language reads it as a comment (after a "#!" line), keeps the rest and the file's mode,
# and a second --add changes nothing. Argument: the sources' root.
set -euo pipefail
script=$1/scripts/licence-headers
work=$(mktemp -d)
tree=$work/tree
log=$work/log
mkdir "$tree"
trap 'rm -rf "$work"' EXIT
fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}
line='SPDX-License-Identifier: GPL-3.0-or-later'

# Each case: a path, its text before (printf format), and its text after --add.
cases=(
    "src/a/b.cpp|int x;\n|// $line\nint x;\n"
    "src/a/b.h|#pragma once\n|// $line\n#pragma once\n"
    "scripts/run|#!/usr/bin/env bash\nset -e\n|#!/usr/bin/env bash\n# $line\nset -e\n"
    "scripts/lib/common.sh|# shared\n|# $line\n# shared\n"
    "debian/rules|#!/usr/bin/make -f\n%%:\n|#!/usr/bin/make -f\n# $line\n%%:\n"
    "cmake/x.cmake|set(A 1)\n|# $line\nset(A 1)\n"
    "tests/CMakeLists.txt|add_subdirectory(a)|# $line\nadd_subdirectory(a)"
    "tests/e2e/e2e_x.sh|#!/bin/sh\n|#!/bin/sh\n# $line\n"
    "bench/b.sh|#!/bin/sh\n# $line\n|#!/bin/sh\n# $line\n"
    "cmake/tool.py|# $line\nprint()\n|# $line\nprint()\n"
)
# Files that need no line: data, documents, fixtures and fuzz corpora.
spared=(README.md data/search.txt tests/a/fixtures/x.cpp tests/fuzz/corpus/y/z.h cmake/x.txt tests/e2e/helper.txt)

for case in "${cases[@]}" ; do
    IFS='|' read -r path before _ <<<"$case"
    mkdir -p "$tree/$(dirname "$path")"
    # shellcheck disable=SC2059 # the cases are formats
    printf "$before" >"$tree/$path"
done
for path in "${spared[@]}"; do
    mkdir -p "$tree/$(dirname "$path")"
    printf 'no licence line\n' >"$tree/$path"
done
chmod 755 "$tree/scripts/run"

status=0
"$script" "$tree" 2>"$log" || status=$?
[ "$status" -eq 1 ] || fail "the check of a tree with files lacking the line ended with $status"
expected="bench/b.sh cmake/tool.py"
listed=$(grep '^  ' "$log" | sed 's/^  //' | sort | tr '\n' ' ')
wanted=$(for case in "${cases[@]}"; do
    path=${case%%|*}
    case " $expected " in *" $path "*) ;; *) printf '%s\n' "$path" ;; esac
done | sort | tr '\n' ' ')
[ "$listed" = "$wanted" ] || fail "the check listed [$listed], not [$wanted]"

"$script" --add "$tree" 2>"$log" || fail "--add failed: $(cat "$log")"
for case in "${cases[@]}"; do
    IFS='|' read -r path _ after <<<"$case"
    # shellcheck disable=SC2059
    [ "$(cat "$tree/$path"; printf .)" = "$(printf "$after"; printf .)" ] ||
        fail "$path after --add reads: $(cat "$tree/$path")"
done
for path in "${spared[@]}"; do
    [ "$(cat "$tree/$path")" = 'no licence line' ] || fail "--add changed $path"
done
[ -x "$tree/scripts/run" ] || fail "--add made scripts/run not executable"

"$script" "$tree" 2>"$log" || fail "the check after --add failed: $(cat "$log")"
before=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
"$script" --add "$tree" 2>"$log"
after=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "a second --add changed files"
