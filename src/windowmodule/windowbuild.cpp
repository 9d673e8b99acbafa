// SPDX-License-Identifier: GPL-3.0-or-later
// The module's build name, in a file of its own so that a new name recompiles only this.
#include "buildstamp.h"
#include "windowmodule/windowentry.h"

extern "C" __attribute__((visibility("default"))) const char tarvolinWindowBuild[] = TARVOLIN_BUILD;
