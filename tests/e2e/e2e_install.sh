#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The per-user install from end to end, in a home of its own whose name holds a
# space: scripts/install puts the program, its link, menu entry and icon in
# place and nothing else; the entry is valid; the program started through the
# link keeps its files in the share folder and shows its icon; an update leaves
# the user's files alone, and one that fails at any step (a blocked folder, a
# command or build folder that is not Tarvolin's) leaves every file as it was;
# paths that CMake would mangle, or that are not UTF-8 text, are refused, others
# quoted. scripts/uninstall
# refuses while the window runs, keeps only the user's files and another
# program's command, and --purge removes the rest, saying what it could not;
# --purge names the user's files and deletes them only on a "yes" on a terminal
# or --yes, and never while the Debian package is installed. An
# install for everyone is refused before anything is copied. The first install
# after scripts/run takes its files along; two installs at once both succeed, and
# one clears what a killed one left; the program refuses a window module of another
# build, or a FIFO in its place, and the next install mends it. Arguments: the
# program and the build folder it belongs to.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
[ $# -ge 2 ] || fail "usage: $0 <program> <build folder>"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=$2
export TARVOLIN_BUILD=$build_dir
# The folder whose files a first install takes along, as scripts/run's build/bin: empty
# until the part that tests it.
export TARVOLIN_RUN_DIR=$E2E_TMP/run
mkdir "$TARVOLIN_RUN_DIR"
command -v desktop-file-validate >/dev/null 2>&1 ||
    fail "missing tool: desktop-file-validate (Debian package desktop-file-utils); scripts/test installs it"
command -v xprop >/dev/null 2>&1 || fail "missing tool: xprop (Debian package x11-utils)"

# The scripts refuse to work for root on someone else's behalf; the run of the
# tests under sudo is not that.
unset SUDO_USER
export HOME="$E2E_TMP/home of tester"
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config
mkdir -p "$HOME"

# Whether the Debian package is installed, as dpkg-query tells scripts/uninstall: the
# stand-in answers TARVOLIN_PACKAGE_STATUS for tarvolin (not installed unless a step
# says otherwise), and hands every other question to the real one.
real_dpkg_query=$(command -v dpkg-query) || fail "missing tool: dpkg-query"
mkdir "$E2E_TMP/dpkg"
cat >"$E2E_TMP/dpkg/dpkg-query" <<STANDIN
#!/bin/sh
for last; do :; done
if [ "\$last" = tarvolin ]; then
    printf '%s' "\${TARVOLIN_PACKAGE_STATUS:-not-installed}"
    exit 0
fi
exec "$real_dpkg_query" "\$@"
STANDIN
chmod +x "$E2E_TMP/dpkg/dpkg-query"
export PATH=$E2E_TMP/dpkg:$PATH

program_dir=$XDG_DATA_HOME/tarvolin
program=$program_dir/tarvolin
link=$HOME/.local/bin/tarvolin
entry=$XDG_DATA_HOME/applications/tarvolin.desktop
icon=$XDG_DATA_HOME/icons/hicolor/scalable/apps/tarvolin.svg
autostart=$XDG_CONFIG_HOME/autostart/tarvolin.desktop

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

# expect_script_fails NAME ARGS...: runs scripts/NAME, which must end with status 1;
# its output is in E2E_TMP/NAME.log.
expect_script_fails() {
    local name=$1 status=0
    shift
    "$source_dir/scripts/$name" "$@" </dev/null >"$E2E_TMP/$name.log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "scripts/$name $* ended with status $status, not 1:
$(cat "$E2E_TMP/$name.log")"
}

# snapshot DIR...: every path below the folders with its type, mode, link target
# and contents, to tell whether a step changed anything at all.
snapshot() {
    local dir
    for dir in "$@"; do
        (cd "$dir" && find . -printf '%y %m %p -> %l\n' | sort && find . -type f -exec md5sum {} + | sort)
    done
}

# expect_unchanged WHEN BEFORE DIR...: DIR... as the snapshot BEFORE shows them.
expect_unchanged() {
    local when=$1 before=$2
    shift 2
    snapshot "$@" >"$E2E_TMP/snapshot.after"
    diff -u "$before" "$E2E_TMP/snapshot.after" >&2 || fail "$when changed the files (see the diff above)"
}

# --- install ---------------------------------------------------------------
run_script install
expect_home_holds "after the install" \
    .config/autostart/tarvolin.desktop \
    .local/bin/tarvolin \
    .local/share/applications/tarvolin.desktop \
    .local/share/icons/hicolor/scalable/apps/tarvolin.svg \
    .local/share/tarvolin/manual.html \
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

# The start at login keeps the window ready, hidden.
cat >"$E2E_TMP/autostart.expected" <<EOF
[Desktop Entry]
Type=Application
Name=Tarvolin
Comment=Keep the Tarvolin search window ready from login, so that it shows at once
Exec="$program" --background
Icon=tarvolin
Terminal=false
StartupNotify=false
X-GNOME-Autostart-enabled=true
EOF
diff -u "$E2E_TMP/autostart.expected" "$autostart" >&2 || fail "the autostart entry differs from the expected one"
validation=$(desktop-file-validate "$autostart" 2>&1) || fail "desktop-file-validate rejects the autostart entry: $validation"
[ -z "$validation" ] || fail "desktop-file-validate has remarks on the autostart entry: $validation"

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
# The user turned the start at login off in the desktop's settings, which mark the entry.
printf 'X-GNOME-Autostart-enabled=false\n' >>"$autostart"
cp "$autostart" "$E2E_TMP/autostart.off"

run_script install
expect_log_says install "your files were left as they were"
cmp -s "$autostart" "$E2E_TMP/autostart.off" || fail "the update turned the start at login on again"
expect_log_says install "at login      off"
for file in search.txt hist.txt settings.txt; do
    cmp -s "$program_dir/$file" "$E2E_TMP/user-files/$file" || fail "the update changed $file"
done
[ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "the update did not replace the program"
diff -u "$E2E_TMP/entry.expected" "$entry" >&2 || fail "the update did not replace the desktop entry"
cmp -s "$icon" "$source_dir/data/tarvolin.svg" || fail "the update did not put the icon back"

# --- an update that fails changes nothing -------------------------------------
# The installed program stands for an older version again, so that any file the
# failed update put in place shows. Each case makes one step fail: break_CASE sets
# it up, mend_CASE undoes it; the log must say the given words.
printf '#!/bin/sh\n' >"$program"
own_link=$(readlink "$link")
break_entry_folder() {
    mv "$XDG_DATA_HOME/applications" "$E2E_TMP/applications"
    printf 'not a folder\n' >"$XDG_DATA_HOME/applications"
}
mend_entry_folder() {
    rm "$XDG_DATA_HOME/applications"
    mv "$E2E_TMP/applications" "$XDG_DATA_HOME/applications"
}
break_icon_place() { mv "$icon" "$E2E_TMP/icon.svg" && mkdir "$icon"; }
mend_icon_place() { rmdir "$icon" && mv "$E2E_TMP/icon.svg" "$icon"; }
break_command_of_another_program() { ln -sfn "$E2E_TMP/another program/tarvolin" "$link"; }
break_command_file() { rm "$link" && printf '#!/bin/sh\n' >"$link"; }
mend_command_of_another_program() { rm "$link" && ln -s "$own_link" "$link"; }
mend_command_file() { mend_command_of_another_program; }
# A build folder copied from another clone: its cache names other sources.
break_copied_build() {
    mkdir "$E2E_TMP/copied build"
    printf 'CMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$E2E_TMP/another clone" >"$E2E_TMP/copied build/CMakeCache.txt"
    : >"$E2E_TMP/copied build/build.ninja"
    TARVOLIN_BUILD="$E2E_TMP/copied build"
}
# One that scripts/run made as root for a user who installs as themselves.
break_build_of_another_user() {
    mkdir "$E2E_TMP/build of nobody"
    chown nobody "$E2E_TMP/build of nobody"
    TARVOLIN_BUILD="$E2E_TMP/build of nobody"
}
mend_copied_build() { TARVOLIN_BUILD=$build_dir; }
mend_build_of_another_user() { TARVOLIN_BUILD=$build_dir; }
failing_updates=(
    "entry_folder|Cannot make the folder $XDG_DATA_HOME/applications"
    "icon_place|a folder is in its place"
    "command_of_another_program|is a link to $E2E_TMP/another program/tarvolin"
    "command_file|is a file of yours"
    "copied_build|Cannot build in $E2E_TMP/copied build: it was configured for the sources in"
)
[ "$(id -u)" -ne 0 ] || failing_updates+=("build_of_another_user|belongs to nobody, not to you")
for case in "${failing_updates[@]}"; do
    name=${case%%|*}
    "break_$name"
    # A refused build folder must stay as it was too; the real one is too large to compare.
    watched=("$HOME")
    [ "$TARVOLIN_BUILD" = "$build_dir" ] || watched+=("$TARVOLIN_BUILD")
    snapshot "${watched[@]}" >"$E2E_TMP/snapshot.before"
    expect_script_fails install
    expect_log_says install "${case#*|}"
    expect_unchanged "a failed update ($name)" "$E2E_TMP/snapshot.before" "${watched[@]}"
    "mend_$name"
done
run_script install
[ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "the update after the failed ones did not replace the program"

# --- odd paths -----------------------------------------------------------------
# Started from another folder, into a data folder of its own whose name the
# generated CMake script and the desktop entry must quote. Nothing lands anywhere
# else.
odd_home="$E2E_TMP/odd \"home\" \$HOME"
odd_data="$E2E_TMP/data ]] ]=] [=[ ;#%' home"
mkdir -p "$odd_home"
cd "$E2E_TMP"
HOME=$odd_home XDG_DATA_HOME=$odd_data XDG_CONFIG_HOME=$odd_home/.config run_script install
odd_program=$odd_data/tarvolin/tarvolin
[ "$(readlink -f "$odd_home/.local/bin/tarvolin")" = "$odd_program" ] ||
    fail "the command leads to $(readlink -f "$odd_home/.local/bin/tarvolin"), not to $odd_program"
if [ ! -x "$odd_program" ] || [ ! -f "$odd_data/tarvolin/tarvolin-window.so" ]; then
    fail "no program in $odd_data/tarvolin"
fi
grep -qxF "Exec=\"$E2E_TMP/data ]] ]=] [=[ ;#%%' home/tarvolin/tarvolin\"" "$odd_data/applications/tarvolin.desktop" ||
    fail "the entry does not start the program: $(grep Exec "$odd_data/applications/tarvolin.desktop")"
validation=$(desktop-file-validate "$odd_data/applications/tarvolin.desktop" 2>&1) ||
    fail "desktop-file-validate rejects the entry: $validation"
grep -qxF "Exec=\"$E2E_TMP/data ]] ]=] [=[ ;#%%' home/tarvolin/tarvolin\" --background" \
    "$odd_home/.config/autostart/tarvolin.desktop" ||
    fail "the autostart entry does not start the program: $(grep Exec "$odd_home/.config/autostart/tarvolin.desktop")"
HOME=$odd_home XDG_DATA_HOME=$odd_data XDG_CONFIG_HOME=$odd_home/.config run_script uninstall --purge --yes
leftover=$(find "$odd_home" "$odd_data" ! -type d)
[ -z "$leftover" ] || fail "the odd install left $leftover"
# CMake would read these as other paths: refused before anything is written.
# Each case: the name of a folder made for it, and whether it is the home or the
# data folder.
# shellcheck disable=SC2016 # the dollar is part of the name
for case in 'back\slash|HOME' 'double"quote|XDG_DATA_HOME' 'dollar${HOME}|XDG_DATA_HOME'; do
    odd=$E2E_TMP/${case%|*}
    mkdir "$odd"
    snapshot "$E2E_TMP" | grep -v -e '\.log' -e snapshot >"$E2E_TMP/snapshot.before"
    if [ "${case#*|}" = HOME ]; then
        HOME=$odd XDG_DATA_HOME='' expect_script_fails install
        expect_log_says install "Tarvolin cannot be installed into $odd/.local"
    else
        XDG_DATA_HOME=$odd expect_script_fails install
        expect_log_says install "Tarvolin cannot be installed into $odd"
    fi
    snapshot "$E2E_TMP" | grep -v -e '\.log' -e snapshot >"$E2E_TMP/snapshot.after"
    diff -u "$E2E_TMP/snapshot.before" "$E2E_TMP/snapshot.after" >&2 || fail "an install into $odd wrote files"
done

# A folder whose name is not UTF-8 text: the program could keep no file there and
# the menu entry would be invalid. Refused before anything is written, naming it.
for place in HOME XDG_DATA_HOME; do
    odd=$E2E_TMP/$'n\xffx'-$place
    mkdir "$odd"
    snapshot "$E2E_TMP" | grep -v -e '\.log' -e snapshot >"$E2E_TMP/snapshot.before"
    if [ "$place" = HOME ]; then
        HOME=$odd XDG_DATA_HOME='' expect_script_fails install
    else
        XDG_DATA_HOME=$odd expect_script_fails install
    fi
    expect_log_says install "the name of \$'$E2E_TMP/n\377x-$place"
    expect_log_says install "is not UTF-8 text"
    snapshot "$E2E_TMP" | grep -v -e '\.log' -e snapshot >"$E2E_TMP/snapshot.after"
    diff -u "$E2E_TMP/snapshot.before" "$E2E_TMP/snapshot.after" >&2 || fail "an install into $odd wrote files"
done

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
for arguments in "--purge extra" "extra" "--keep" "--yes" "--purge --yes --yes"; do
    # shellcheck disable=SC2086 # one word an argument
    "$source_dir/scripts/uninstall" $arguments >"$E2E_TMP/usage.log" 2>&1 && fail "scripts/uninstall $arguments went through"
    [ "$(grep -c Usage "$E2E_TMP/usage.log")" -eq 1 ] || fail "scripts/uninstall $arguments: not one usage line:
$(cat "$E2E_TMP/usage.log")"
done

# A running window holds the lock of its folder; the stand-in holds it as the
# window does, for its whole life.
lock_file=$program_dir/.tarvolin.lock
(umask 077 && : >"$lock_file")
(exec 9<"$lock_file" && flock 9 && exec sleep 60) &
lock_holder=$!
e2e_track "$lock_holder"
lock_is_held() { ! flock -n "$lock_file" true; }
e2e_wait 5 "the stand-in to hold the lock" lock_is_held
snapshot "$HOME" >"$E2E_TMP/snapshot.before"
for arguments in "" --purge; do
    # shellcheck disable=SC2086 # no argument, or one
    expect_script_fails uninstall $arguments
    expect_log_says uninstall "close its window first"
    expect_unchanged "scripts/uninstall $arguments while the window runs" "$E2E_TMP/snapshot.before" "$HOME"
done
e2e_stop_pid "$lock_holder"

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

# --purge names what it deletes and deletes nothing without a yes: none without a
# terminal to ask on (unless --yes), none on an answer but "y" or "yes".
snapshot "$HOME" >"$E2E_TMP/snapshot.before"
expect_script_fails uninstall --purge
# shellcheck disable=SC2088
expect_log_says uninstall "~/.local/share/tarvolin/: search.txt hist.txt settings.txt"
expect_log_says uninstall "Add --yes"
expect_unchanged "scripts/uninstall --purge without a terminal" "$E2E_TMP/snapshot.before" "$HOME"
# on_terminal ANSWER: scripts/uninstall --purge on a terminal, answering ANSWER; its output
# is in E2E_TMP/uninstall.log and its status in terminal_status.
on_terminal() {
    terminal_status=0
    printf '%s\n' "$1" | script -qec "$(printf '%q' "$source_dir/scripts/uninstall") --purge" /dev/null \
        >"$E2E_TMP/uninstall.log" 2>&1 || terminal_status=$?
}
for answer in "" n no "yes please"; do
    on_terminal "$answer"
    [ "$terminal_status" -eq 1 ] || fail "scripts/uninstall --purge answered \"$answer\" ended with $terminal_status"
    expect_log_says uninstall "Delete them? [y/N]"
    expect_log_says uninstall "Nothing was removed."
    expect_unchanged "scripts/uninstall --purge answered \"$answer\"" "$E2E_TMP/snapshot.before" "$HOME"
done

# The package keeps each user's files in the same folder: a purge would take them from
# under it, so it is refused whatever the answer, until only the package's settings
# are left of it (config-files), where it asks as without the package.
for status in installed unpacked half-configured; do
    TARVOLIN_PACKAGE_STATUS=$status expect_script_fails uninstall --purge --yes
    expect_log_says uninstall "The Debian package tarvolin is installed"
    # shellcheck disable=SC2088
    expect_log_says uninstall "~/.local/share/tarvolin/ too: --purge would delete"
    expect_log_says uninstall "Nothing was removed."
    expect_unchanged "scripts/uninstall --purge with the package $status" "$E2E_TMP/snapshot.before" "$HOME"
done
TARVOLIN_PACKAGE_STATUS=config-files expect_script_fails uninstall --purge
expect_log_says uninstall "Add --yes"
cp -a "$program_dir" "$E2E_TMP/files-before-yes"
on_terminal y
[ "$terminal_status" -eq 0 ] || fail "scripts/uninstall --purge answered y ended with $terminal_status:
$(cat "$E2E_TMP/uninstall.log")"
expect_home_holds "after scripts/uninstall --purge answered y"
mv "$E2E_TMP/files-before-yes" "$program_dir"

# Another program's command of the same name, gone like Tarvolin's, stays; so does
# a folder where the history was. The rest goes, and the summary names what stayed.
ln -s "$E2E_TMP/another program/tarvolin" "$link"
mv "$program_dir/hist.txt" "$E2E_TMP/hist.txt"
mkdir "$program_dir/hist.txt"
: >"$program_dir/hist.txt/notes"
expect_script_fails uninstall --purge --yes
expect_home_holds "after scripts/uninstall --purge with a folder for hist.txt" \
    .local/bin/tarvolin \
    .local/share/tarvolin/hist.txt/notes
[ "$(readlink "$link")" = "$E2E_TMP/another program/tarvolin" ] || fail "the other program's link changed"
# shellcheck disable=SC2088
expect_log_says uninstall "~/.local/share/tarvolin/settings.txt"
expect_log_says uninstall "Could not remove:"
# shellcheck disable=SC2088
expect_log_says uninstall "~/.local/share/tarvolin/hist.txt (a folder"
# shellcheck disable=SC2088
expect_log_says uninstall "Left ~/.local/bin/tarvolin alone"
rm -r "$program_dir/hist.txt" "$link"

run_script uninstall --yes --purge
expect_home_holds "after scripts/uninstall --purge"
[ ! -e "$program_dir" ] || fail "scripts/uninstall --purge left $program_dir"

# --- the first install after scripts/run ------------------------------------------
# scripts/run's folder holds a history, settings and an engine list; a home without
# Tarvolin's files gets copies of them, and the script says so.
e2e_write_text_list "$TARVOLIN_RUN_DIR/hist.txt" "from scripts/run"
e2e_write_text_list "$TARVOLIN_RUN_DIR/settings.txt" "clRed"
e2e_write_engines "$TARVOLIN_RUN_DIR"
snapshot "$TARVOLIN_RUN_DIR" >"$E2E_TMP/run.before"
run_script install
expect_log_says install "were copied into"
for file in search.txt hist.txt settings.txt; do
    cmp -s "$program_dir/$file" "$TARVOLIN_RUN_DIR/$file" || fail "the first install did not take $file along"
done
expect_unchanged "the first install" "$E2E_TMP/run.before" "$TARVOLIN_RUN_DIR"
# A later install leaves the installed files alone, whatever scripts/run's hold.
e2e_write_text_list "$program_dir/hist.txt" "installed"
cp "$program_dir/hist.txt" "$E2E_TMP/hist.installed"
run_script install
cmp -s "$program_dir/hist.txt" "$E2E_TMP/hist.installed" || fail "a later install took scripts/run's history"

# --- two installs at once, after one that was killed ----------------------------
# What a killed install left beside its places: hidden copies, under the names of
# this version and of the one before.
: >"$program_dir/.tarvolin-window.so.tarvolin-new.Ab12Cd"
: >"$program_dir/.tarvolin.tarvolin-new"
"$source_dir/scripts/install" </dev/null >"$E2E_TMP/first.log" 2>&1 &
first=$!
"$source_dir/scripts/install" </dev/null >"$E2E_TMP/second.log" 2>&1 || fail "the second of two installs at once failed:
$(cat "$E2E_TMP/second.log")"
wait "$first" || fail "the first of two installs at once failed:
$(cat "$E2E_TMP/first.log")"
cat "$E2E_TMP/first.log" "$E2E_TMP/second.log" >"$E2E_TMP/both.log"
expect_log_says both "Removed what an install cut short left behind"
leftover=$(find "$program_dir" "$HOME/.local/bin" "$XDG_DATA_HOME" -name '*.tarvolin-new*')
[ -z "$leftover" ] || fail "hidden copies are left: $leftover"
[ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = '177ELF' ] || fail "two installs at once left no program"
[ -f "$program_dir/tarvolin-window.so" ] || fail "two installs at once left no window module"
[ "$(readlink -f "$link")" = "$program" ] || fail "two installs at once left no command"
cmp -s "$program_dir/hist.txt" "$E2E_TMP/hist.installed" || fail "two installs at once changed the history"

# --- a window module that is not the program's ----------------------------------
# As a killed update can leave it: a module of another build is refused with both
# builds named, a FIFO in its place at once; the next install mends either.
other_module=$build_dir/tests/instance/tst_moduleload_other.so
[ -f "$other_module" ] || fail "no stand-in module of another build at $other_module (built with the tests)"
for case in other_build fifo; do
    rm -f "$program_dir/tarvolin-window.so"
    if [ "$case" = fifo ]; then
        mkfifo "$program_dir/tarvolin-window.so"
        expected="$program_dir/tarvolin-window.so is not a file"
    else
        cp "$other_module" "$program_dir/tarvolin-window.so"
        expected="is of Tarvolin 5.1 (old build), but this program is Tarvolin 5."
    fi
    status=0
    timeout 20 "$program" </dev/null >"$E2E_TMP/$case.log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "the program beside a module ($case) ended with status $status, not 1:
$(cat "$E2E_TMP/$case.log")"
    expect_log_says "$case" "$expected"
    run_script install
    [ "$(head -c 4 "$program_dir/tarvolin-window.so" | od -An -c | tr -d ' ')" = '177ELF' ] ||
        fail "the install after a module of another build ($case) did not mend it"
done

run_script uninstall --purge --yes
say "installed, used, updated, uninstalled and purged; a first install took scripts/run's files; two at once; a module of another build refused"
