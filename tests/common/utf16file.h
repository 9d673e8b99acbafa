// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tarvolin {

// The program's three files, spelled out by hand so that no expected value comes from
// the code under test: the mark FF FE, then each UTF-16 code unit, low byte first.

// A text as the file holds it, line breaks and all.
inline QByteArray utf16TextBytes(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar unit : text) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return bytes;
}

// Lines as a file of lines holds them: each one followed by CR LF, the last included.
inline QByteArray utf16FileBytes(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return utf16TextBytes(text);
}

// The lines of a file of lines, read back strictly: bytes that are not in that form
// give one line that says what is wrong, which no test expects.
inline QStringList utf16FileLines(const QByteArray &bytes)
{
    const auto malformed = [&bytes](const char *what) {
        return QStringList{QStringLiteral("<%1: %2>")
                               .arg(QLatin1String(what), QLatin1String(bytes.left(64).toHex(' ')))};
    };
    if (!bytes.startsWith(QByteArrayView("\xFF\xFE", 2)))
        return malformed("no FF FE mark");
    if (bytes.size() % 2 != 0)
        return malformed("odd number of bytes");
    QString text;
    for (qsizetype i = 2; i < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes.at(i));
        const auto high = static_cast<unsigned char>(bytes.at(i + 1));
        text.append(QChar(static_cast<char16_t>(low | high << 8)));
    }
    if (text.isEmpty())
        return {};
    if (!text.endsWith(QStringLiteral("\r\n")))
        return malformed("last line without CR LF");
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace Tarvolin
