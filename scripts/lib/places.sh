# SPDX-License-Identifier: GPL-3.0-or-later
# Where a per-user install puts Tarvolin; shared by scripts/install and
# scripts/uninstall.
# shellcheck shell=bash

# user_places: fails with a message when there is no usable home; else sets
#   USER_PREFIX        ~/.local, the install prefix (bin/ lies under it)
#   USER_DATA_HOME     $XDG_DATA_HOME when set to an absolute path, else ~/.local/share
#   USER_DATAROOT      the data folder as the install rules take it: "share"
#                      below the prefix, or USER_DATA_HOME itself elsewhere
#   PROGRAM_DIR        the program's folder: the executable and the user's files
#   PROGRAM, WINDOW_MODULE, MANUAL, COMMAND_LINK, DESKTOP_ENTRY, ICON_FILE
#   AUTOSTART_ENTRY    the start at login, in $XDG_CONFIG_HOME/autostart (~/.config)
#   USER_FILES         the three files the program keeps in PROGRAM_DIR
#   LOCK_FILE          the file that a running window holds locked, in PROGRAM_DIR
# shellcheck disable=SC2034 # the scripts that source this file use them
user_places() {
    if [ -z "${HOME:-}" ] || [ "${HOME#/}" = "$HOME" ] || [ "$HOME" = / ]; then
        say "HOME is not set to your home folder; Tarvolin installs into it."
        exit 1
    fi
    local home=${HOME%/}
    USER_PREFIX=$home/.local
    USER_DATA_HOME=$USER_PREFIX/share
    # A relative XDG_DATA_HOME is invalid and is ignored, as the desktop does.
    if [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME#/}" != "$XDG_DATA_HOME" ]; then
        USER_DATA_HOME=${XDG_DATA_HOME%/}
    fi
    USER_DATAROOT=$USER_DATA_HOME
    [ "$USER_DATA_HOME" = "$USER_PREFIX/share" ] && USER_DATAROOT=share
    # The install rules are CMake's: its file(INSTALL) reads a backslash as a folder
    # separator, its cache holds one line per setting, and the install script it
    # writes holds a data folder outside the prefix as a string in which it escapes
    # neither " nor $. A path with any of those would be installed somewhere else.
    local place
    for place in "$USER_PREFIX" "$USER_DATA_HOME"; do
        case $place in
        *\\* | *$'\n'*) ;;
        *'"'* | *'$'*) [ "$place" = "$USER_DATAROOT" ] || continue ;;
        *) continue ;;
        esac
        say "Tarvolin cannot be installed into $place:"
        say "a path that holds a backslash or a line break (or, for XDG_DATA_HOME, a \" or a \$)"
        say "would be written elsewhere. Set HOME or XDG_DATA_HOME to a folder without them."
        exit 1
    done
    PROGRAM_DIR=$USER_DATA_HOME/tarvolin
    PROGRAM=$PROGRAM_DIR/tarvolin
    WINDOW_MODULE=$PROGRAM_DIR/tarvolin-window.so
    MANUAL=$PROGRAM_DIR/manual.html
    COMMAND_LINK=$USER_PREFIX/bin/tarvolin
    DESKTOP_ENTRY=$USER_DATA_HOME/applications/tarvolin.desktop
    ICON_FILE=$USER_DATA_HOME/icons/hicolor/scalable/apps/tarvolin.svg
    local config_home=$home/.config
    if [ -n "${XDG_CONFIG_HOME:-}" ] && [ "${XDG_CONFIG_HOME#/}" != "$XDG_CONFIG_HOME" ]; then
        config_home=${XDG_CONFIG_HOME%/}
    fi
    AUTOSTART_ENTRY=$config_home/autostart/tarvolin.desktop
    USER_FILES=(search.txt hist.txt settings.txt)
    LOCK_FILE=$PROGRAM_DIR/.tarvolin.lock
}

# lock_installs: waits until no other scripts/install or scripts/uninstall works on this
# user's data folder, then holds it off until the script ends (a lock on the folder itself,
# which leaves no file behind). Makes the data folder when it is missing.
lock_installs() {
    if ! mkdir -p -- "$USER_DATA_HOME" || ! { exec {INSTALL_LOCK}<"$USER_DATA_HOME"; } 2>/dev/null; then
        say "Cannot open $(tilde "$USER_DATA_HOME") to install into it."
        exit 1
    fi
    if ! flock -n "$INSTALL_LOCK"; then
        say "Another scripts/install or scripts/uninstall is at work on $(tilde "$USER_DATA_HOME"); waiting for it to end."
        flock "$INSTALL_LOCK"
    fi
}

# refuse_places_not_utf8: fails with a message naming the folder when the program's
# folder or the prefix is not UTF-8 text. The program names its files, and the menu
# entry names the program, as UTF-8: the entry would be invalid and the program
# would refuse to start.
refuse_places_not_utf8() {
    local place
    for place in "$PROGRAM_DIR" "$USER_PREFIX"; do
        if ! printf '%s' "$place" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
            say "Tarvolin was not installed: the name of $(printf '%q' "$place") is not UTF-8 text,"
            say "so Tarvolin could not keep its files there and its menu entry would be invalid."
            say "Set HOME or XDG_DATA_HOME to a folder whose name is UTF-8 text."
            exit 1
        fi
    done
}

# command_link_is_ours: true when COMMAND_LINK is a symbolic link to PROGRAM, whether the
# program is there or has gone.
command_link_is_ours() {
    [ -L "$COMMAND_LINK" ] && [ "$(readlink -m -- "$COMMAND_LINK")" = "$(readlink -m -- "$PROGRAM")" ]
}

# A path in the home folder as ~/..., for messages.
tilde() {
    # shellcheck disable=SC2088 # the tilde is printed, not expanded
    case $1 in
    "${HOME%/}"/*) printf '~/%s\n' "${1#"${HOME%/}"/}" ;;
    *) printf '%s\n' "$1" ;;
    esac
}

# Refuses to run for root on behalf of someone else: the install would be root's.
refuse_sudo() {
    if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        say "Run $(basename "$0") as yourself, without sudo: it works on the home folder of"
        say "whoever runs it, and under sudo that would be root's, not yours."
        exit 1
    fi
}

# autostart_turned_off: the user turned the start at login off in the desktop's autostart
# settings, which keep the entry and mark it so; an install leaves it that way.
autostart_turned_off() {
    [ -f "$AUTOSTART_ENTRY" ] &&
        grep -qiE '^[[:space:]]*(Hidden[[:space:]]*=[[:space:]]*true|X-GNOME-Autostart-enabled[[:space:]]*=[[:space:]]*false)[[:space:]]*$' \
            "$AUTOSTART_ENTRY"
}
