// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <stdexcept>

namespace Tarvolin {

// A failure to read or write a text list file. what() holds the message in UTF-8.
class TextFileError final : public std::runtime_error
{
public:
    explicit TextFileError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The text list file: the mark FF FE, then UTF-16LE text whose lines end in CR LF.
// Reading also takes a UTF-8 (EF BB BF) or UTF-16BE (FE FF) mark, and reads a file
// without a mark as UTF-8 in which every byte outside a valid sequence is Windows-1252.
// Invalid UTF-8 after the UTF-8 mark gives one U+FFFD per maximal invalid subsequence.
// NUL code units never survive decoding. Bytes in, text out: no file system involved.
QString decodeTextFile(const QByteArray &bytes);
// FF FE and every code unit of text as is; writes no line break of its own.
QByteArray encodeTextFile(QStringView text);

// No list file of this program is legitimately larger than a few megabytes: a larger
// file is refused for reading, and a larger text is never written.
inline constexpr qint64 MaxTextFileBytes = 64 * 1024 * 1024;

// The bytes of a regular file (symbolic links followed), at most maxBytes of them.
// Anything else (a FIFO, a socket, a device, a directory) is refused without being
// read, a FIFO without waiting for a writer. A file larger than maxBytes is refused
// before it is read, and one that grows past maxBytes while it is read is refused
// too. Throws TextFileError "Cannot open file "%s". %s" (full path, reason: the
// system's text for the error, "Is a directory", "Not a regular file" or "File too
// large").
QByteArray readRegularFile(const QString &path, qint64 maxBytes);
// decodeTextFile of readRegularFile(path, MaxTextFileBytes).
QString ReadTextFile(const QString &path);
// Replaces the file atomically through a temporary file in the same directory:
// any failure leaves the old file exactly as it was and throws TextFileError
// "Cannot create file "%s". %s". A path that names anything but a regular file (after
// following links), or a text whose file would be larger than MaxTextFileBytes, is
// refused and the file left as it is.
void WriteTextFile(const QString &path, QStringView text);

// CR LF, a lone CR and a lone LF each end a line; a break at the very end adds no line.
QStringList SplitLines(QStringView text);
// SplitLines(decodeTextFile(bytes)), the lines of a file's bytes, without a text of
// the whole file in between for the UTF-16 forms.
QStringList splitTextFile(const QByteArray &bytes);
// Every line followed by CR LF, the last one included.
QString JoinLines(const QStringList &lines);
// splitTextFile of readRegularFile(path, MaxTextFileBytes).
QStringList LoadTextList(const QString &path);
// Writes the lines as a text list file (FF FE, UTF-16LE, every line ended by CR LF)
// through WriteTextFile, replacing the file in one step.
void SaveTextList(const QString &path, const QStringList &lines);

// Every line break (CR LF, lone CR, lone LF) becomes CR LF.
QString NormalizeLineBreaks(QStringView text);

} // namespace Tarvolin
