#!/usr/bin/env bash
# The per-user install from end to end, in a home of its own whose name holds a
# space: scripts/install puts the program, its link, menu entry and icon in
# place and nothing else; the entry is valid; the program started through the
# link keeps its files in the share folder and shows its icon; an update leaves
# the user's files alone; scripts/uninstall keeps only them, and --purge
# removes them too. An install for everyone is refused before anything is
# copied. Arguments: the program and the build folder it belongs to.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
[ $# -ge 2 ] || fail "usage: $0 <program> <build folder>"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export TARVOLIN_BUILD=$2
command -v desktop-file-validate >/dev/null 2>&1 ||
    fail "missing tool: desktop-file-validate (Debian package desktop-file-utils); scripts/test installs it"
command -v xprop >/dev/null 2>&1 || fail "missing tool: xprop (Debian package x11-utils)"

# The scripts refuse to work for root on someone else's behalf; the run of the
# tests under sudo is not that.
unset SUDO_USER
export HOME="$E2E_TMP/home of tester"
export XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$HOME"

program_dir=$XDG_DATA_HOME/tarvolin
program=$program_dir/tarvolin
link=$HOME/.local/bin/tarvolin
entry=$XDG_DATA_HOME/applications/tarvolin.desktop
icon=$XDG_DATA_HOME/icons/hicolor/scalable/apps/tarvolin.svg

# run_script NAME ARGS...: runs scripts/NAME; its output is in E2E_TMP/NAME.log.
run_script() {
    local name=$1
    shift
    "$source_dir/scripts/$name" "$@" </dev/null >"$E2E_TMP/$name.log" 2>&1 ||
        fail "scripts/$name $* failed:
$(cat "$E2E_TMP/$name.log")"
}

# expect_home_holds WHEN PATH...: everything but folders below HOME, exactly.
expect_home_holds() {
    local when=$1 expected got
    shift
    expected=$(printf '%s\n' "$@" | sort)
    got=$(cd "$HOME" && find . ! -type d | sed 's|^\./||' | sort)
    [ "$got" = "$expected" ] || fail "$when: the home was expected to hold
$expected
but holds
$got"
}

expect_log_says() {
    grep -qF -- "$2" "$E2E_TMP/$1.log" || fail "scripts/$1 did not say \"$2\":
$(cat "$E2E_TMP/$1.log")"
}

# --- install ---------------------------------------------------------------
run_script install
expect_home_holds "after the install" \
    .local/bin/tarvolin \
    .local/share/applications/tarvolin.desktop \
    .local/share/icons/hicolor/scalable/apps/tarvolin.svg \
    .local/share/tarvolin/search.txt \
    .local/share/tarvolin/tarvolin \
    .local/share/tarvolin/tarvolin-window.so
# shellcheck disable=SC2088 # the scripts print paths in the home with a tilde
expect_log_says install "~/.local/share/tarvolin/tarvolin"
# shellcheck disable=SC2088
expect_log_says install "~/.local/bin/tarvolin"

if [ ! -f "$program" ] || [ -L "$program" ] || [ ! -x "$program" ]; then
    fail "$program is no executable file"
fi
[ -L "$link" ] || fail "$link is no symbolic link"
[ "$(readlink -f "$link")" = "$program" ] || fail "$link leads to $(readlink -f "$link"), not to $program"
cmp -s "$icon" "$source_dir/data/tarvolin.svg" || fail "$icon is not the icon of data/"
cmp -s "$program_dir/search.txt" "$source_dir/data/search.txt" || fail "search.txt is not the default engine list"

# The path holds a space, so Exec quotes it.
cat >"$E2E_TMP/entry.expected" <<EOF
[Desktop Entry]
Type=Application
Name=Tarvolin
GenericName=Web Search Launcher
Comment=Search the web with one click on an engine, or open a typed address
Keywords=search;web;engine;query;address;history;
Exec="$program"
Icon=tarvolin
Terminal=false
Categories=Network;
StartupWMClass=tarvolin
EOF
diff -u "$E2E_TMP/entry.expected" "$entry" >&2 || fail "the desktop entry differs from the expected one"
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $validation"
[ -z "$validation" ] || fail "desktop-file-validate has remarks on the entry: $validation"

# --- a run started through the link ------------------------------------------
e2e_start_xvfb
e2e_start_program "$HOME/.local/bin"

# The window's class is the one the entry names, so the desktop groups the
# window under the entry.
wm_class=$(xprop -id "$E2E_WID" WM_CLASS)
[ "$wm_class" = 'WM_CLASS(STRING) = "tarvolin", "tarvolin"' ] || fail "unexpected window class: $wm_class"

# _NET_WM_ICON is width, height, then width x height ARGB values, for each size.
# The icon's commonest colour is the window's, 82,24,24.
icon_values=$(xprop -id "$E2E_WID" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
    sed 's/^_NET_WM_ICON=//' | tr -d ' ' | tr ',' '\n')
[ "$(printf '%s\n' "$icon_values" | wc -l)" -gt 2 ] || fail "no window icon set: $icon_values"
icon_width=$(sed -n 1p <<<"$icon_values")
icon_height=$(sed -n 2p <<<"$icon_values")
if [ "$icon_width" -le 0 ] || [ "$icon_height" -le 0 ]; then
    fail "window icon of size ${icon_width}x$icon_height"
fi
commonest=$(printf '%s\n' "$icon_values" | tail -n +3 | sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
[ "$(printf '%08x' "$commonest")" = ff521818 ] ||
    fail "the window icon's commonest colour is $(printf '%08x' "$commonest"), not the window colour ff521818"
say "window icon set, first size ${icon_width}x$icon_height"

# The program's folder is the one of the real executable, not the link's.
e2e_click folder
e2e_expect_opened '"Folder"' "$program_dir"

e2e_click query
e2e_type "desktop entry"
e2e_key Return
e2e_expect_opened "Enter on a query" "$program_dir" "https://duckduckgo.com/?q=desktop%20entry"
e2e_close
e2e_write_text_list "$E2E_TMP/hist.expected" "desktop entry"
e2e_expect_file_bytes "$program_dir/hist.txt" "$E2E_TMP/hist.expected" "the history written at the close"
[ -f "$program_dir/settings.txt" ] || fail "no settings.txt written at the close"

# --- an update ---------------------------------------------------------------
# The user has an engine list of their own; the installed program, entry and
# icon stand for an older version's.
e2e_write_engines "$program_dir"
mkdir "$E2E_TMP/user-files"
cp -p "$program_dir/search.txt" "$program_dir/hist.txt" "$program_dir/settings.txt" "$E2E_TMP/user-files/"
printf '#!/bin/sh\n' >"$program"
printf '[Desktop Entry]\n' >"$entry"
rm "$icon"

run_script install
expect_log_says install "your files were left as they were"
for file in search.txt hist.txt settings.txt; do
    cmp -s "$program_dir/$file" "$E2E_TMP/user-files/$file" || fail "the update changed $file"
done
[ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "the update did not replace the program"
diff -u "$E2E_TMP/entry.expected" "$entry" >&2 || fail "the update did not replace the desktop entry"
cmp -s "$icon" "$source_dir/data/tarvolin.svg" || fail "the update did not put the icon back"

# --- an install for everyone is refused --------------------------------------
if DESTDIR=$E2E_TMP/staging cmake --install "$TARVOLIN_BUILD" --prefix /usr/local \
    >"$E2E_TMP/shared.log" 2>&1; then
    fail "an install into /usr/local went through"
fi
grep -qF "Tarvolin was not installed" "$E2E_TMP/shared.log" || fail "the refusal says no reason: $(cat "$E2E_TMP/shared.log")"
grep -qF "scripts/install" "$E2E_TMP/shared.log" || fail "the refusal does not point to scripts/install"
[ -z "$(find "$E2E_TMP/staging" ! -type d 2>/dev/null)" ] || fail "the refused install copied files"
if [ "$(id -u)" -eq 0 ]; then
    SUDO_USER=tester "$source_dir/scripts/install" >"$E2E_TMP/sudo.log" 2>&1 &&
        fail "scripts/install under sudo went through"
    grep -qF "without sudo" "$E2E_TMP/sudo.log" || fail "the refusal under sudo says no reason: $(cat "$E2E_TMP/sudo.log")"
fi

# --- uninstall -------------------------------------------------------------
run_script uninstall
expect_home_holds "after scripts/uninstall" \
    .local/share/tarvolin/hist.txt \
    .local/share/tarvolin/search.txt \
    .local/share/tarvolin/settings.txt
# shellcheck disable=SC2088
expect_log_says uninstall "Your files are kept in ~/.local/share/tarvolin/"
for file in search.txt hist.txt settings.txt; do
    cmp -s "$program_dir/$file" "$E2E_TMP/user-files/$file" || fail "scripts/uninstall changed $file"
done

run_script uninstall --purge
expect_home_holds "after scripts/uninstall --purge"
[ ! -e "$program_dir" ] || fail "scripts/uninstall --purge left $program_dir"
say "installed, used, updated, uninstalled and purged"
