#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package from end to end: scripts/package builds it (and lintian and
# appstreamcli pass it) and says nothing else, it holds the program in the places a
# system install has, and, unpacked into a throwaway root and run there by an ordinary
# user, the program keeps that user's files in ~/.local/share/tarvolin: the packaged
# engine list copied on the first start, and the query searched in the history written
# at the close.
#
#   e2e_package.sh PROGRAM BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
build_dir=${2:?usage: e2e_package.sh PROGRAM BUILD_DIR}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)

# --- the package --------------------------------------------------------------
TARVOLIN_BUILD=$build_dir "$source_dir/scripts/package" >"$E2E_TMP/package.out" 2>"$E2E_TMP/package.log" ||
    fail "scripts/package failed:
$(tail -n 40 "$E2E_TMP/package.log")"
deb=$(tail -n 1 "$E2E_TMP/package.out")
if [ ! -f "$deb" ] || [ "${deb%.deb}" = "$deb" ]; then
    fail "scripts/package's last line is no package: $deb"
fi
say "package: $deb"
# Nothing said but where it builds and the package's path: a warning of lintian's, or one
# about the user it runs as (root in a container), would read as a fault of the package.
[ "$(wc -l <"$E2E_TMP/package.out")" -eq 1 ] || fail "scripts/package printed more than the package's path:
$(cat "$E2E_TMP/package.out")"
if grep -v '^Building the package in ' "$E2E_TMP/package.log" >"$E2E_TMP/package.said"; then
    fail "scripts/package said more than where it builds:
$(cat "$E2E_TMP/package.said")"
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$E2E_TMP/contents"
for path in /usr/bin/tarvolin /usr/lib/tarvolin/tarvolin-window.so \
    /usr/share/applications/tarvolin.desktop /usr/share/icons/hicolor/scalable/apps/tarvolin.svg \
    /usr/share/tarvolin/search.txt /usr/share/doc/tarvolin/manual.html \
    /usr/share/doc/tarvolin/copyright /usr/share/doc/tarvolin/changelog.gz \
    /usr/share/man/man1/tarvolin.1.gz /usr/share/metainfo/io.github.tarvolin.Tarvolin.metainfo.xml; do
    grep -qxF "$path" "$E2E_TMP/contents" || fail "the package holds no $path:
$(cat "$E2E_TMP/contents")"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libxcb1; do
    case ", $depends" in
    *", $library"*) ;;
    *) fail "the package does not depend on $library: $depends" ;;
    esac
done

# --- installed into a throwaway root, run by an ordinary user ---------------------
root=$E2E_TMP/root
dpkg-deb -x "$deb" "$root"
cmp -s "$root/usr/share/tarvolin/search.txt" "$source_dir/data/search.txt" ||
    fail "the packaged engine list is not data/search.txt"
# Run as root, the test runs the program as nobody; the session's folders become that
# user's, and the folders above them may be entered.
start_dir=$E2E_TMP/start
mkdir "$start_dir"
if [ "$(id -u)" -eq 0 ]; then
    user=65534
    chmod 755 "$E2E_TMP"
    : >"$E2E_RECORD"
    chmod 666 "$E2E_RECORD"
    chown -R "$user" "$HOME" "$XDG_RUNTIME_DIR"
    printf '#!/bin/sh\nexec setpriv --reuid=%s --regid=%s --clear-groups -- %q\n' \
        "$user" "$user" "$root/usr/bin/tarvolin" >"$start_dir/tarvolin"
else
    printf '#!/bin/sh\nexec %q\n' "$root/usr/bin/tarvolin" >"$start_dir/tarvolin"
fi
chmod 755 "$start_dir/tarvolin"
data=$XDG_DATA_HOME/tarvolin
rm -rf "$XDG_DATA_HOME"
find "$root/usr/bin" | sort >"$E2E_TMP/bin.before"

e2e_start_xvfb
e2e_keyboard_holds "café packaged"
e2e_start_program "$start_dir"
[ -d "$data" ] || fail "the first start made no $data"
[ "$(stat -c %a "$data")" = 700 ] || fail "$data has mode $(stat -c %a "$data"), not 700"
[ "$(stat -c %u "$data")" = "$(stat -c %u "$HOME")" ] || fail "$data is not the user's"
cmp -s "$data/search.txt" "$source_dir/data/search.txt" || fail "the packaged engine list was not copied into $data"

# A query searched with Enter goes to the first packaged engine; "Page" opens the
# packaged manual and "Folder" the user's data folder.
e2e_click query
e2e_type "café packaged"
e2e_key Return
e2e_expect_opened "Enter on the query" "https://duckduckgo.com/?q=caf%C3%A9%20packaged"
e2e_click page
e2e_click folder
e2e_expect_opened "Page and Folder" \
    "https://duckduckgo.com/?q=caf%C3%A9%20packaged" \
    "file://$root/usr/share/doc/tarvolin/manual.html" \
    "$data"
e2e_close

e2e_write_text_list "$E2E_TMP/hist.expected" "café packaged"
e2e_expect_file_bytes "$data/hist.txt" "$E2E_TMP/hist.expected" "the history in the user's data folder"
[ -f "$data/settings.txt" ] || fail "no settings.txt in $data"
find "$root/usr/bin" | sort | cmp -s - "$E2E_TMP/bin.before" ||
    fail "the program wrote into its own folder: $(find "$root/usr/bin")"
say "packaged, unpacked, searched and closed; the files are in the user's data folder"
