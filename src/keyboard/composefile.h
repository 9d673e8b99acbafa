// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tarvolin {

// The compose table the X keyboard library reads for the toolkit's input method and for
// the keys typed while the program started. The library opens the user's file with a
// plain fopen, which never returns for a FIFO: the program reads it as every other file,
// only from a regular file, without blocking, and no larger than this.
inline constexpr qint64 MaxComposeFileBytes = 1024 * 1024;

// Where the library looks for the user's table, in its order: XCOMPOSEFILE, then
// $XDG_CONFIG_HOME/XCompose (~/.config/XCompose), then ~/.XCompose. Empty names left out.
QStringList userComposeFiles(const QByteArray &xcomposeFile, const QByteArray &xdgConfigHome,
                             const QByteArray &home);

// The text of the table: the first of files that exists, read as a regular file, else
// an include of the locale's own table. A file that exists but is no regular file (a
// FIFO, a device, a folder), or is too large, is passed over, as the library passes over
// one it cannot open.
QByteArray composeTableText(const QStringList &files);

// What XCOMPOSEFILE must be for the library's own reading of files to pass over those
// that are no regular file: nothing when the first that exists is regular or none
// exists (XCOMPOSEFILE left as it is), else the next of files that is regular, or
// "/dev/null" (an empty table) when none is.
QString safeComposeFile(const QStringList &files);

// Sets XCOMPOSEFILE from safeComposeFile of the process's environment, before the
// toolkit's input method reads its table.
void keepComposeFileRegular();

} // namespace Tarvolin
