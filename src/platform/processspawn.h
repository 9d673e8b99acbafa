// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace Tarvolin {

// Starts program (looked up on PATH) with the arguments, each handed over as one
// argument of its own with no shell in between, in a session of its own with the
// default signal handling, the standard channels of this process and no other open
// files. Returns as soon as the program runs: the event loop waits for no double
// fork and no exit status. The child is reaped from the event loop when it ends, so
// that none stays behind as a zombie; that needs a QCoreApplication. False when the
// program could not be started.
bool spawnProcess(const QString &program, const QStringList &arguments);

} // namespace Tarvolin
