#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of Tarvolin's window, read through AT-SPI.

Runs on the test's private D-Bus session (DBUS_SESSION_BUS_ADDRESS) and acts as a
screen reader would:

  enable                   turns the desktop's accessibility on, as a screen reader
                           does at its start (org.a11y.Status IsEnabled)
  tree SECONDS             waits for the window named Tarvolin, then prints each
                           control that shows, one a line: role, name, actions, keys,
                           separated by tabs
  press NAME               the press action of the push button named NAME
  wait-name NAME SECONDS   waits until a push button named NAME shows
  text NAME                the text of the text control named NAME
  await-focus NAME SECONDS prints "ready", then waits until the control named NAME
                           is told to have the keyboard, as a screen reader hears it
  all SECONDS              like tree, but every control below the window, shown or not
  dialog NAME SECONDS      like tree, for the window named NAME (a dialog of the program)
  gone NAME SECONDS        waits until no window is named NAME
  apps PID                 the toolkit of each application of process PID on the
                           accessibility bus, one a line
  watch FILE               writes each event the window sends to FILE, one a line:
                           event type, role, name, then the description for a new
                           description; a first line "ready" once it listens; runs
                           until ended with SIGTERM

Exits 1 with a message when what it looks for is not there.
"""

import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

WINDOW_NAME = "Tarvolin"

# The names of the calls that replace the deprecated ones differ between versions.
warnings.simplefilter("ignore", DeprecationWarning)


def fail(message):
    print(f"e2e_accessibility.py: {message}", file=sys.stderr)
    sys.exit(1)


def enable():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def children(accessible):
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield child


def find_window(name=WINDOW_NAME):
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        application.clear_cache()
        for window in children(application):
            if window.get_name() == name:
                return window
    return None


def wait_for_window(seconds, name=WINDOW_NAME):
    deadline = time.monotonic() + seconds
    while True:
        window = find_window(name)
        if window is not None:
            return window
        if time.monotonic() > deadline:
            fail(f"no window named {name} on the accessibility bus within {seconds}s")
        time.sleep(0.1)


def showing(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.SHOWING)


def shown_controls(window):
    """Every control below the window that shows, depth first."""
    pending = list(children(window))
    while pending:
        accessible = pending.pop(0)
        if not showing(accessible):
            continue
        yield accessible
        # The rows of a list are its own business.
        if accessible.get_role() != Atspi.Role.LIST:
            pending[0:0] = list(children(accessible))


def actions(accessible):
    """The (name, keys) of each action."""
    if "Action" not in accessible.get_interfaces():
        return []
    return [(Atspi.Action.get_action_name(accessible, i), Atspi.Action.get_key_binding(accessible, i))
            for i in range(Atspi.Action.get_n_actions(accessible))]


def describe(accessible):
    named = actions(accessible)
    return "\t".join([accessible.get_role_name(), accessible.get_name(),
                      ",".join(name for name, _ in named),
                      ",".join(keys for _, keys in named if keys)])


def find_shown(window, role, name):
    for accessible in shown_controls(window):
        if accessible.get_role() == role and accessible.get_name() == name:
            return accessible
    return None


def press(name):
    window = wait_for_window(10)
    button = find_shown(window, Atspi.Role.PUSH_BUTTON, name)
    if button is None:
        fail(f"no push button named {name!r} shows")
    for index, (action, _) in enumerate(actions(button)):
        if action == "Press":
            if not Atspi.Action.do_action(button, index):
                fail(f"the press action of {name!r} failed")
            return
    fail(f"the push button {name!r} has no press action")


def wait_name(name, seconds):
    deadline = time.monotonic() + seconds
    while True:
        window = wait_for_window(seconds)
        if find_shown(window, Atspi.Role.PUSH_BUTTON, name) is not None:
            return
        if time.monotonic() > deadline:
            shown = "\n".join(describe(a) for a in shown_controls(window))
            fail(f"no push button named {name!r} within {seconds}s; shown:\n{shown}")
        time.sleep(0.1)


def text(name):
    window = wait_for_window(10)
    for accessible in shown_controls(window):
        if accessible.get_name() == name:
            if "Text" not in accessible.get_interfaces():
                fail(f"{name!r} holds no text")
            print(Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible)))
            return
    fail(f"no control named {name!r} shows")


def await_focus(name, seconds):
    heard = []

    def on_event(event):
        try:
            if event.detail1 == 1 and event.source is not None \
                    and event.source.get_name() == name:
                heard.append(event.source.get_role_name())
                Atspi.event_quit()
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:focused")
    print("ready", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: Atspi.event_quit() or False)
    Atspi.event_main()
    if not heard:
        fail(f"{name!r} was not heard taking the keyboard within {seconds}s")
    print(f"{heard[0]}\t{name}", flush=True)


def every_control(window):
    """Every control below the window, shown or not, depth first."""
    pending = list(children(window))
    while pending:
        accessible = pending.pop(0)
        yield accessible
        if accessible.get_role() != Atspi.Role.LIST:
            pending[0:0] = list(children(accessible))


def watch(path):
    # The program is the only application on the test's bus.
    out = open(path, "a", buffering=1)

    def on_event(event):
        source = event.source
        try:
            fields = [event.type, source.get_role_name(), source.get_name() or ""]
            if event.type.startswith("object:property-change:accessible-description"):
                fields.append(source.get_description() or "")
        except GLib.Error:
            fields = [event.type, "(gone)", ""]
        out.write("\t".join(fields) + "\n")

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:", "window:", "focus:"):
        listener.register(kind)
    import signal
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: Atspi.event_quit() or False)
    out.write("ready\n")
    Atspi.event_main()


def main(arguments):
    if arguments[:1] == ["enable"]:
        enable()
    elif arguments[:1] == ["tree"] and len(arguments) == 2:
        for accessible in shown_controls(wait_for_window(float(arguments[1]))):
            print(describe(accessible))
    elif arguments[:1] == ["press"] and len(arguments) == 2:
        press(arguments[1])
    elif arguments[:1] == ["wait-name"] and len(arguments) == 3:
        wait_name(arguments[1], float(arguments[2]))
    elif arguments[:1] == ["text"] and len(arguments) == 2:
        text(arguments[1])
    elif arguments[:1] == ["await-focus"] and len(arguments) == 3:
        await_focus(arguments[1], float(arguments[2]))
    elif arguments[:1] == ["all"] and len(arguments) == 2:
        for accessible in every_control(wait_for_window(float(arguments[1]))):
            print(describe(accessible))
    elif arguments[:1] == ["dialog"] and len(arguments) == 3:
        for accessible in shown_controls(wait_for_window(float(arguments[2]), arguments[1])):
            print(describe(accessible))
    elif arguments[:1] == ["gone"] and len(arguments) == 3:
        deadline = time.monotonic() + float(arguments[2])
        while find_window(arguments[1]) is not None:
            if time.monotonic() > deadline:
                fail(f"the window {arguments[1]} is still there after {arguments[2]}s")
            time.sleep(0.1)
    elif arguments[:1] == ["apps"] and len(arguments) == 2:
        for application in children(Atspi.get_desktop(0)):
            if application.get_process_id() == int(arguments[1]):
                print(application.get_toolkit_name())
    elif arguments[:1] == ["watch"] and len(arguments) == 2:
        watch(arguments[1])
    else:
        fail(f"unknown command {arguments}; see the comment at the top")


if __name__ == "__main__":
    main(sys.argv[1:])
