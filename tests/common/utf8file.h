// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tarvolin {

// The program's three files as it writes them, spelled out by hand so that no expected
// value comes from the code under test: UTF-8 without a mark, every line ended by LF.

// Lines as the file holds them: each one followed by LF, the last included.
inline QByteArray utf8FileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

// The lines of a file, read back strictly: bytes that are not in that form give one
// line that says what is wrong, which no test expects.
inline QStringList utf8FileLines(const QByteArray &bytes)
{
    const auto malformed = [&bytes](const char *what) {
        return QStringList{QStringLiteral("<%1: %2>")
                               .arg(QLatin1String(what), QLatin1String(bytes.left(64).toHex(' ')))};
    };
    if (bytes.isEmpty())
        return {};
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
        bytes.startsWith("\xFE\xFF"))
        return malformed("a byte-order mark");
    if (bytes.contains('\r'))
        return malformed("a CR");
    if (!bytes.endsWith('\n'))
        return malformed("last line without LF");
    const QString text = QString::fromUtf8(bytes.chopped(1));
    if (text.toUtf8() != bytes.chopped(1))
        return malformed("not UTF-8");
    return text.split(u'\n');
}

} // namespace Tarvolin
