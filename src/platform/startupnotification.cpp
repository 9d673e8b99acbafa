// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/startupnotification.h"

#include <limits>

namespace Tarvolin {

namespace {

// Turns a launch identifier into what the activation code needs: the launch's X time, and a
// "remove" message cut into fixed-size pieces. All three functions are pure and keep no state. On
// the way out, the identifier first goes through startupRemoveMessage, whose result
// startupMessagePieces then cuts.
constexpr qsizetype PieceSize = 20;

} // namespace

std::optional<quint32> startupIdTimestamp(const QByteArray &startupId)
{
    const QByteArray marker = QByteArrayLiteral("_TIME");
    // The last marker counts, since the text before it may hold "_TIME" too: "a_TIME1_TIME250"
    // gives 250.
    const qsizetype at = startupId.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QByteArray digits = startupId.mid(at + marker.size());
    // Ten digits are enough for 4294967295, the largest 32-bit time, and keep the sum below far
    // from overflowing 64 bits.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    quint64 time = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        time = time * 10 + static_cast<quint64>(digit - '0');
    }
    // Time 0 is CurrentTime, which says nothing about the launch.
    if (time == 0 || time > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return static_cast<quint32>(time);
}

QByteArray startupRemoveMessage(const QByteArray &startupId)
{
    QByteArray value = startupId;
    if (value.contains(' ') || value.contains('"') || value.contains('\\')) {
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // put before a quote would be doubled as well.
        value.replace('\\', QByteArrayLiteral("\\\\"));
        value.replace('"', QByteArrayLiteral("\\\""));
        value = '"' + value + '"';
    }
    return QByteArrayLiteral("remove: ID=") + value;
}

QList<QByteArray> startupMessagePieces(const QByteArray &message)
{
    QByteArray whole = message;
    // The NUL counts towards the length: a 19-byte message fills one piece exactly, while a
    // 20-byte one needs a second piece holding only NULs.
    whole.append('\0');
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < whole.size(); at += PieceSize) {
        QByteArray piece = whole.mid(at, PieceSize);
        piece.append(QByteArray(PieceSize - piece.size(), '\0'));
        pieces.append(piece);
    }
    return pieces;
}

} // namespace Tarvolin
