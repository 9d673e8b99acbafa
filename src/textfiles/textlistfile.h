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
// NUL code units never survive decoding.
QString DecodeTextFile(const QByteArray &bytes);
QByteArray EncodeTextFile(QStringView text);

// Throws TextFileError "Cannot open file "%s". %s".
QString ReadTextFile(const QString &path);
// Replaces the file atomically: a failed write leaves the old file as it was.
// Throws TextFileError "Cannot create file "%s". %s".
void WriteTextFile(const QString &path, QStringView text);

// CR LF, a lone CR and a lone LF each end a line; a break at the very end adds no line.
QStringList SplitLines(QStringView text);
// Every line followed by CR LF, the last one included.
QString JoinLines(const QStringList &lines);
QStringList LoadTextList(const QString &path);
void SaveTextList(const QString &path, const QStringList &lines);

// Every line break (CR LF, lone CR, lone LF) becomes CR LF.
QString NormalizeLineBreaks(QStringView text);

} // namespace Tarvolin
