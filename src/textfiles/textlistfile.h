// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <stdexcept>

namespace Tarvolin {

// A failure to read or write a text list file. what() holds the message in UTF-8.
class TextFileError final : public std::runtime_error
{
public:
    explicit TextFileError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The text list file, as every tool of the system expects a text file: UTF-8 without a
// mark, every line ended by LF, the last one included, so that a line appended with
// `echo >>` is a line of its own.
// Reading also takes the form of earlier versions and of other desktops: a UTF-8
// (EF BB BF), UTF-16LE (FF FE) or UTF-16BE (FE FF) mark, and a file without a mark as
// UTF-8 in which every byte outside a valid sequence is Windows-1252. Invalid UTF-8 after
// the UTF-8 mark gives one U+FFFD per maximal invalid subsequence. Lines appended as UTF-8
// to a UTF-16 file (`echo >>` on a file of an earlier version) are read as UTF-8 lines
// of their own (utf8Appendix). NUL code units never survive decoding. Bytes in, text
// out: no file system involved.
QString decodeTextFile(const QByteArray &bytes);
// The UTF-8 bytes of text as is: no mark, no line break of its own.
QByteArray encodeTextFile(QStringView text);
// Where, in the bytes after a UTF-16 mark, lines appended as UTF-8 begin: the last
// stretch that holds no zero byte, starts on a code unit's boundary, is valid UTF-8 and
// ends in LF. UTF-16 text of the program's own always ends in a code unit with a zero
// byte (its line break, or the ASCII of an engine's address), and UTF-16 text that
// happened to pass as such UTF-8 would have to end in U+0A00..U+0A7F. The size of
// utf16Text when there is no such stretch.
qsizetype utf8Appendix(QByteArrayView utf16Text);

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
// enough, when given, is asked after each piece read, with the bytes so far and where
// the new piece starts: true ends the read there, and the bytes so far are given.
using ReadEnough = std::function<bool(QByteArrayView read, qsizetype newFrom)>;
QByteArray readRegularFile(const QString &path, qint64 maxBytes, const ReadEnough &enough = {});
// decodeTextFile of readRegularFile(path, MaxTextFileBytes).
QString ReadTextFile(const QString &path);
// Writes text as the file at path: every line break (CR LF, a lone CR or LF) as LF, and
// an LF after the last line when the text does not end in one. The file is replaced in
// one step by a temporary copy in the same folder, made readable and writable by its
// owner alone (0600) from its first byte; the file afterwards has that mode, whatever it
// had before. Any failure leaves the old file exactly as it was and throws TextFileError
// "Cannot create file "%s". %s". Refused, with the file left as it is: a path that names
// anything but a regular file (after following the user's own links), a link that
// another user owns (root aside), and a text whose file would be larger than
// MaxTextFileBytes.
void WriteTextFile(const QString &path, QStringView text);
// The bytes WriteTextFile writes for text.
QByteArray textFileBytes(QStringView text);

// CR LF, a lone CR and a lone LF each end a line; a break at the very end adds no line.
QStringList SplitLines(QStringView text);
// SplitLines(decodeTextFile(bytes)), the lines of a file's bytes, without a text of
// the whole file in between; at most maxLines of them (the first ones) when maxLines is
// not negative, so that a file of millions of lines costs no more than the lines kept.
QStringList splitTextFile(const QByteArray &bytes, qsizetype maxLines = -1);
// Every line followed by CR LF, the last one included.
QString JoinLines(const QStringList &lines);
// splitTextFile of readRegularFile(path, MaxTextFileBytes); with maxLines, a file of
// UTF-8 (or without a mark) is read no further than its first maxLines lines need.
QStringList LoadTextList(const QString &path, qsizetype maxLines = -1);
// Writes the lines as a text list file (UTF-8, every line ended by LF) through
// WriteTextFile, replacing the file in one step.
void SaveTextList(const QString &path, const QStringList &lines);

// Every line break (CR LF, lone CR, lone LF) becomes CR LF.
QString NormalizeLineBreaks(QStringView text);

} // namespace Tarvolin
