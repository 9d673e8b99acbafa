#pragma once

// The window half of the program, in a module of its own beside the executable
// ("tarvolin-window.so"): the launcher (main.cpp) loads it, and with it the window
// toolkit, only when this start is the one that shows the window.

namespace Tarvolin {
class KeyboardGrab;
}

// Runs the window until the run ends (the window is closed, the desktop session ends, a
// signal asks the program to end) and returns the program's exit status.
// summonSocket: the listening socket on which later starts summon the window (taken
// over), or -1 when this start is not guarded. keyboardGrab: the launcher's hold on the
// keyboard, which the window ends once it has the focus, typing the keys it held.
extern "C" int tarvolinRunWindow(int argc, char *argv[], int summonSocket,
                                 Tarvolin::KeyboardGrab *keyboardGrab);

// The module's file name, beside the executable.
inline constexpr char WindowModuleName[] = "tarvolin-window.so";
