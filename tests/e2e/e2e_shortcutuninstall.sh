#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/uninstall removes the key's entry that the window made in the desktop's own
# shortcut settings (dconf, on the test's session bus) for the program it removes, and
# leaves the entries that run another copy (the package's) and the user's own.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
[ $# -ge 2 ] || fail "usage: $0 <program> <build folder>"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export TARVOLIN_BUILD=$2
export TARVOLIN_RUN_DIR=$E2E_TMP/run
mkdir "$TARVOLIN_RUN_DIR"
command -v gsettings >/dev/null 2>&1 || fail "missing tool: gsettings (Debian package libglib2.0-bin)"
unset SUDO_USER
export HOME="$E2E_TMP/home of tester"
# The configuration folder stays the one the session bus, and the dconf service it
# starts, were given.
export XDG_DATA_HOME=$HOME/.local/share GSETTINGS_BACKEND=dconf
mkdir -p "$HOME"
program="$XDG_DATA_HOME/tarvolin/tarvolin"

run_script() {
    "$source_dir/scripts/$1" </dev/null >"$E2E_TMP/$1.log" 2>&1 || fail "scripts/$1 failed:
$(cat "$E2E_TMP/$1.log")"
}

gnome=org.gnome.settings-daemon.plugins.media-keys
gnome_path=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tarvolin/
cinnamon=org.cinnamon.desktop.keybindings
cinnamon_path=/org/cinnamon/desktop/keybindings/custom-keybindings/tarvolin/

run_script install
# As the window writes them: GNOME's runs this install's program (quoted, for the home's
# name holds spaces), Cinnamon's the package's.
gsettings set "$gnome" custom-keybindings "['/own/', '$gnome_path']"
gsettings set "$gnome.custom-keybinding:$gnome_path" command "\"'$program'\""
gsettings set "$gnome.custom-keybinding:$gnome_path" binding "'<Super>j'"
gsettings set "$cinnamon" custom-list "['tarvolin']"
gsettings set "$cinnamon.custom-keybinding:$cinnamon_path" command "/usr/bin/tarvolin"
gsettings set "$cinnamon.custom-keybinding:$cinnamon_path" binding "['<Super>j']"

run_script uninstall
[ "$(gsettings get "$gnome" custom-keybindings)" = "['/own/']" ] ||
    fail "the GNOME list still holds the entry: $(gsettings get "$gnome" custom-keybindings)"
[ "$(gsettings get "$gnome.custom-keybinding:$gnome_path" binding)" = "''" ] ||
    fail "the GNOME entry was kept"
grep -q "the key '<Super>j' in the desktop's keyboard shortcuts" "$E2E_TMP/uninstall.log" ||
    fail "the summary does not name the removed key: $(cat "$E2E_TMP/uninstall.log")"
[ "$(gsettings get "$cinnamon" custom-list)" = "['tarvolin']" ] ||
    fail "the entry of the package's program was taken out of Cinnamon's list"
[ "$(gsettings get "$cinnamon.custom-keybinding:$cinnamon_path" binding)" = "['<Super>j']" ] ||
    fail "the entry of the package's program was removed"
