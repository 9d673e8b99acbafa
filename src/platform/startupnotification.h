// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's startup notification protocol, as far as a running window needs it when a
// later launch of the program is handed to it: the launch's time for the activation
// request, and the message that ends the launch's feedback (busy pointer, taskbar entry).

#include <QByteArray>
#include <QList>

#include <optional>

namespace Tarvolin {

// The X server time of the user's action that launched the program, carried at the end of
// the launch identifier as "_TIME" and a decimal number; nothing when absent or not a
// 32-bit time.
std::optional<quint32> startupIdTimestamp(const QByteArray &startupId);

// "remove: ID=<id>", the value quoted when it holds a space, quote or backslash.
QByteArray startupRemoveMessage(const QByteArray &startupId);

// The message with its terminating NUL in the 20-byte pieces of the client messages that
// carry it, the last one padded with NULs.
QList<QByteArray> startupMessagePieces(const QByteArray &message);

} // namespace Tarvolin
