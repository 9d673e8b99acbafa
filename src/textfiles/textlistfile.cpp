// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfiles/textlistfile.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Tarvolin {

namespace {

constexpr QByteArrayView Utf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView Utf16LeMark("\xFF\xFE", 2);
constexpr QByteArrayView Utf16BeMark("\xFE\xFF", 2);

constexpr char16_t ReplacementCharacter = 0xFFFD;

// Windows-1252 from 80 to 9F. The five bytes it leaves undefined (81, 8D, 8F, 90, 9D)
// become the C1 controls of the same value, so no byte is lost.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t windows1252Char(uchar byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return Windows1252High[byte - 0x80];
    return byte;
}

// One step through UTF-8: a valid sequence with its code point, or the maximal
// invalid subsequence (the longest start of a well-formed sequence, at least one byte).
struct Utf8Step
{
    qsizetype length = 1;
    bool valid = false;
    char32_t codePoint = 0;
};

Utf8Step nextUtf8Step(QByteArrayView bytes, qsizetype pos)
{
    const auto lead = static_cast<uchar>(bytes[pos]);
    if (lead < 0x80)
        return {1, true, lead};

    // The well-formed sequences: the second byte has a narrower range after E0, ED,
    // F0 and F4, which shuts out overlong forms, surrogates and values above U+10FFFF.
    int trailing = 0;
    char32_t codePoint = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {};
    }

    qsizetype length = 1;
    for (int i = 0; i < trailing; ++i) {
        if (pos + length >= bytes.size())
            return {length, false, 0};
        const auto next = static_cast<uchar>(bytes[pos + length]);
        if (next < low || next > high)
            return {length, false, 0};
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return {length, true, codePoint};
}

enum class InvalidUtf8 { Replace, ReadAsWindows1252 };

QString decodeUtf8(QByteArrayView bytes, InvalidUtf8 invalid)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const Utf8Step step = nextUtf8Step(bytes, pos);
        if (step.valid) {
            if (QChar::requiresSurrogates(step.codePoint)) {
                text.append(QChar(QChar::highSurrogate(step.codePoint)));
                text.append(QChar(QChar::lowSurrogate(step.codePoint)));
            } else {
                text.append(QChar(static_cast<char16_t>(step.codePoint)));
            }
        } else if (invalid == InvalidUtf8::Replace) {
            text.append(QChar(ReplacementCharacter));
        } else {
            for (qsizetype i = 0; i < step.length; ++i)
                text.append(QChar(windows1252Char(static_cast<uchar>(bytes[pos + i]))));
        }
        pos += step.length;
    }
    return text;
}

// Code units pass unchanged, unpaired surrogates included; an odd last byte is ignored.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    // An empty view may have no data at all, which the byte swap must not be given.
    if (text.isEmpty())
        return text;
    if (bigEndian)
        qFromBigEndian<char16_t>(bytes.data(), text.size(), text.data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
    return text;
}

// The lines of UTF-16 text straight from its bytes, as SplitLines of the decoded
// text gives them but without a copy of the whole text in between, which for a
// file of tens of megabytes is a good part of the start-up. Nothing when the text
// holds a NUL: the decoder drops those before the lines are split.
std::optional<QStringList> splitUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype count = bytes.size() / 2;
    const char *units = bytes.data();
    const auto unitAt = [units, bigEndian](qsizetype i) {
        return bigEndian ? qFromBigEndian<char16_t>(units + 2 * i)
                         : qFromLittleEndian<char16_t>(units + 2 * i);
    };
    QStringList lines;
    qsizetype pos = 0;
    while (pos < count) {
        qsizetype end = pos;
        for (; end < count; ++end) {
            const char16_t unit = unitAt(end);
            if (unit == u'\r' || unit == u'\n')
                break;
            if (unit == u'\0')
                return std::nullopt;
        }
        lines.append(decodeUtf16(bytes.sliced(2 * pos, 2 * (end - pos)), bigEndian));
        pos = end;
        if (pos < count && unitAt(pos) == u'\r')
            ++pos;
        if (pos < count && unitAt(pos) == u'\n')
            ++pos;
    }
    return lines;
}

QString decodeByMark(QByteArrayView bytes)
{
    // The mark is cut off here rather than left to a decoder, which would also
    // swallow a U+FEFF that follows it as part of the text.
    if (bytes.startsWith(Utf8Mark))
        return decodeUtf8(bytes.sliced(Utf8Mark.size()), InvalidUtf8::Replace);
    if (bytes.startsWith(Utf16LeMark))
        return decodeUtf16(bytes.sliced(Utf16LeMark.size()), false);
    if (bytes.startsWith(Utf16BeMark))
        return decodeUtf16(bytes.sliced(Utf16BeMark.size()), true);
    // The legacy code page of this desktop is UTF-8; the bytes that are no UTF-8 are
    // read as Windows-1252, so files written by older versions still read right.
    return decodeUtf8(bytes, InvalidUtf8::ReadAsWindows1252);
}

QString fileMessage(const char *format, const QString &path, const QString &reason)
{
    return QString::fromLatin1(format).arg(QFileInfo(path).absoluteFilePath(), reason);
}

[[noreturn]] void throwCannotOpen(const QString &path, const QString &reason)
{
    throw TextFileError(fileMessage("Cannot open file \"%1\". %2", path, reason));
}

[[noreturn]] void throwCannotCreate(const QString &path, const QString &reason)
{
    throw TextFileError(fileMessage("Cannot create file \"%1\". %2", path, reason));
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this type is no text file, or nothing for a regular file.
QString notRegularReason(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return systemText(EISDIR);
    return QStringLiteral("Not a regular file");
}

class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace

TextFileError::TextFileError(const QString &message)
    : std::runtime_error(message.toStdString())
{}

QString decodeTextFile(const QByteArray &bytes)
{
    QString text = decodeByMark(bytes);
    // Nothing in the program can hold a NUL, so one read from a file goes here.
    text.remove(QChar(u'\0'));
    return text;
}

QByteArray encodeTextFile(QStringView text)
{
    QByteArray bytes(Utf16LeMark.size() + text.size() * 2, Qt::Uninitialized);
    std::copy(Utf16LeMark.begin(), Utf16LeMark.end(), bytes.begin());
    if (!text.isEmpty())
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data() + Utf16LeMark.size());
    return bytes;
}

QByteArray readRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // A first look refuses a device or a FIFO before it is even opened.
    struct stat status = {};
    if (::stat(name.constData(), &status) == 0) {
        if (const QString reason = notRegularReason(status.st_mode); !reason.isEmpty())
            throwCannotOpen(path, reason);
    }
    // The file may be swapped in between: opening without blocking never waits for a
    // FIFO's writer, and the type is checked again on what was actually opened.
    const FileDescriptor file(
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        throwCannotOpen(path, systemText(errno));
    if (::fstat(file.get(), &status) != 0)
        throwCannotOpen(path, systemText(errno));
    if (const QString reason = notRegularReason(status.st_mode); !reason.isEmpty())
        throwCannotOpen(path, reason);
    if (status.st_size > maxBytes)
        throwCannotOpen(path, systemText(EFBIG));

    // Room for one byte more than the size tells: a file that grew, or one that
    // reports no size, is read on, but never past maxBytes.
    QByteArray bytes(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                throwCannotOpen(path, systemText(EFBIG));
            const qint64 grown = std::max<qint64>(bytes.size() * 2, 64 * 1024);
            bytes.resize(static_cast<qsizetype>(std::min(grown, maxBytes + 1)));
        }
        const ssize_t count =
            ::read(file.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throwCannotOpen(path, systemText(errno));
        }
        if (count == 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

QString ReadTextFile(const QString &path)
{
    return decodeTextFile(readRegularFile(path, MaxTextFileBytes));
}

void WriteTextFile(const QString &path, QStringView text)
{
    // Never replace a FIFO, a device or a directory (nor, through a link, what it
    // points to), and never write a file that the next start would refuse to read.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        if (const QString reason = notRegularReason(status.st_mode); !reason.isEmpty())
            throwCannotCreate(path, reason);
    }
    if (Utf16LeMark.size() + 2 * static_cast<qint64>(text.size()) > MaxTextFileBytes)
        throwCannotCreate(path, systemText(EFBIG));
    // The text goes to a temporary file beside the target, which replaces the target
    // only once it is complete: a full disk or a killed process never leaves half a file.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a failed write reports its own error rather than a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throwCannotCreate(path, file.errorString());
    const QByteArray bytes = encodeTextFile(text);
    // A short write carries no error; the next attempt gives the system's reason.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            throwCannotCreate(path, file.errorString());
        written += count;
    }
    if (!file.commit())
        throwCannotCreate(path, file.errorString());
}

QStringList SplitLines(QStringView text)
{
    QStringList lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.append(text.sliced(pos, end - pos).toString());
        pos = end;
        if (pos < text.size() && text[pos] == u'\r')
            ++pos;
        if (pos < text.size() && text[pos] == u'\n')
            ++pos;
    }
    return lines;
}

QString JoinLines(const QStringList &lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text.append(line);
        text.append(u"\r\n");
    }
    return text;
}

QStringList splitTextFile(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    std::optional<QStringList> lines;
    if (view.startsWith(Utf8Mark))
        lines = std::nullopt;
    else if (view.startsWith(Utf16LeMark))
        lines = splitUtf16(view.sliced(Utf16LeMark.size()), false);
    else if (view.startsWith(Utf16BeMark))
        lines = splitUtf16(view.sliced(Utf16BeMark.size()), true);
    if (lines)
        return std::move(*lines);
    return SplitLines(decodeTextFile(bytes));
}

QStringList LoadTextList(const QString &path)
{
    return splitTextFile(readRegularFile(path, MaxTextFileBytes));
}

void SaveTextList(const QString &path, const QStringList &lines)
{
    WriteTextFile(path, JoinLines(lines));
}

QString NormalizeLineBreaks(QStringView text)
{
    QString normal;
    normal.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            normal.append(u"\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            normal.append(u"\r\n");
        } else {
            normal.append(c);
        }
    }
    return normal;
}

} // namespace Tarvolin
