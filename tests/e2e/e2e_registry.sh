#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layout registry in the user's own folder is a FIFO that nobody writes to. The
# active layout is one the system's registry lacks (us with the variant "basic"), so
# the look-up reads on into the user's files: it must skip the FIFO, not wait on it,
# and take the variant's language (French) from the user's extra rules after it. The
# start-up then ends as always: the indicator reads FR, the query box has the focus
# and a typed query searches with the first engine.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

rules=$XDG_CONFIG_HOME/xkb/rules
mkdir -p "$rules"
mkfifo "$rules/evdev.xml"
cat >"$rules/evdev.extras.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xkbConfigRegistry SYSTEM "xkb.dtd">
<xkbConfigRegistry version="1.1">
  <layoutList>
    <layout>
      <configItem>
        <name>us</name>
      </configItem>
      <variantList>
        <variant>
          <configItem>
            <name>basic</name>
            <languageList><iso639Id>fra</iso639Id></languageList>
          </configItem>
        </variant>
      </variantList>
    </layout>
  </layoutList>
</xkbConfigRegistry>
XML

e2e_start_xvfb
setxkbmap -display "$DISPLAY" -layout us -variant basic ||
    fail "setxkbmap could not set the layout us(basic)"
program_dir=$(e2e_program_dir)
e2e_write_engines "$program_dir"
e2e_start_program "$program_dir"

e2e_move bare
e2e_screenshot started
e2e_expect_tag "$E2E_SHOT" FR "after the start-up"

# No click first: the focus the start-up gave to the query box takes the keys.
e2e_type "fifo test"
e2e_key Return
e2e_expect_opened "Enter after the start-up" "https://example.com/search?q=fifo%20test"

[ -p "$rules/evdev.xml" ] || fail "the FIFO was replaced: $(ls -l "$rules/evdev.xml" 2>&1)"
e2e_close
