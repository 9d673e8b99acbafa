// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window half of the program, in a module of its own ("tarvolin-window.so", beside
// the executable or in the package's library folder): the launcher (main.cpp) loads it,
// and with it the window toolkit, only when this start is the one that shows the window.

namespace Tarvolin {
class KeyboardGrab;
}

// Runs the window until the run ends (the window is closed, the desktop session ends, a
// signal asks the program to end) and returns the program's exit status.
// fileFolder: the folder of the three files (no trailing separator). manualPath: the
// manual that "Page" opens. summonSocket: the listening socket on which later starts
// summon the window (taken over), or -1 when this start is not guarded. keyboardGrab: the
// launcher's hold on the keyboard, which the window ends once it has the focus, typing the
// keys it held. hidden: the run starts in the background, its window ready but not shown
// until the first summons, and a close hides it again (windowmodule/residentwindow.h).
extern "C" int tarvolinRunWindow(int argc, char *argv[], const char *fileFolder,
                                 const char *manualPath, int summonSocket,
                                 Tarvolin::KeyboardGrab *keyboardGrab, bool hidden);

// The build the module belongs to (TARVOLIN_BUILD of buildstamp.h): the launcher runs
// only a module of its own build.
extern "C" const char tarvolinWindowBuild[];
