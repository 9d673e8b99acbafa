// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the window module, built once for each build name (the one the test
// expects, and STUB_OTHER_BUILD) and once without the exported names (STUB_EMPTY), for the
// launcher's checks before it runs one.
#ifndef STUB_EMPTY
#ifdef STUB_OTHER_BUILD
extern "C" __attribute__((visibility("default"))) const char tarvolinWindowBuild[] =
    "5.1 (old build)";
#else
extern "C" __attribute__((visibility("default"))) const char tarvolinWindowBuild[] =
    "5.2 (own build)";
#endif

extern "C" __attribute__((visibility("default"))) int
tarvolinRunWindow(int, char *[], const char *, const char *, int, void *, bool)
{
    return 42;
}
#else
extern "C" __attribute__((visibility("default"))) int notTheWindow()
{
    return 0;
}
#endif
