// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfiles/textlistfile.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
        // Runs of ASCII, most of any list, are taken whole.
        qsizetype ascii = pos;
        while (ascii < bytes.size() && static_cast<uchar>(bytes[ascii]) < 0x80)
            ++ascii;
        if (ascii > pos) {
            text.append(QLatin1StringView(bytes.sliced(pos, ascii - pos)));
            pos = ascii;
            continue;
        }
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

bool isFull(const QStringList &lines, qsizetype maxLines)
{
    return maxLines >= 0 && lines.size() >= maxLines;
}

// The lines of UTF-16 text straight from its bytes, appended to lines, as SplitLines of
// the decoded text gives them but without a copy of the whole text in between, which
// for a file of tens of megabytes is a good part of the start-up. False when the text
// holds a NUL: the decoder drops those before the lines are split.
bool splitUtf16(QByteArrayView bytes, bool bigEndian, qsizetype maxLines, QStringList &lines)
{
    const qsizetype count = bytes.size() / 2;
    const char *units = bytes.data();
    const auto unitAt = [units, bigEndian](qsizetype i) {
        return bigEndian ? qFromBigEndian<char16_t>(units + 2 * i)
                         : qFromLittleEndian<char16_t>(units + 2 * i);
    };
    qsizetype pos = 0;
    while (pos < count && !isFull(lines, maxLines)) {
        qsizetype end = pos;
        for (; end < count; ++end) {
            const char16_t unit = unitAt(end);
            if (unit == u'\r' || unit == u'\n')
                break;
            if (unit == u'\0')
                return false;
        }
        lines.append(decodeUtf16(bytes.sliced(2 * pos, 2 * (end - pos)), bigEndian));
        pos = end;
        if (pos < count && unitAt(pos) == u'\r')
            ++pos;
        if (pos < count && unitAt(pos) == u'\n')
            ++pos;
    }
    return true;
}

// The same for UTF-8 (or its Windows-1252 fallback), whose CR and LF bytes are never
// part of a longer sequence, so each line decodes on its own.
bool splitUtf8(QByteArrayView bytes, InvalidUtf8 invalid, qsizetype maxLines, QStringList &lines)
{
    if (bytes.contains('\0'))
        return false;
    const char *data = bytes.data();
    qsizetype pos = 0;
    while (pos < bytes.size() && !isFull(lines, maxLines)) {
        qsizetype end = pos;
        while (end < bytes.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        lines.append(decodeUtf8(bytes.sliced(pos, end - pos), invalid));
        pos = end;
        if (pos < bytes.size() && data[pos] == '\r')
            ++pos;
        if (pos < bytes.size() && data[pos] == '\n')
            ++pos;
    }
    return true;
}

bool isValidUtf8(QByteArrayView bytes)
{
    for (qsizetype pos = 0; pos < bytes.size();) {
        const Utf8Step step = nextUtf8Step(bytes, pos);
        if (!step.valid)
            return false;
        pos += step.length;
    }
    return true;
}

// UTF-16 text, then the UTF-8 lines appended to it, which start a line of their own.
QString decodeUtf16File(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype split = utf8Appendix(bytes);
    QString text = decodeUtf16(bytes.first(split), bigEndian);
    if (split == bytes.size())
        return text;
    if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
        text.append(u'\n');
    text.append(decodeUtf8(bytes.sliced(split), InvalidUtf8::Replace));
    return text;
}

// splitUtf16 of a UTF-16 file's text and splitUtf8 of what was appended to it.
bool splitUtf16File(QByteArrayView bytes, bool bigEndian, qsizetype maxLines, QStringList &lines)
{
    const qsizetype split = utf8Appendix(bytes);
    if (!splitUtf16(bytes.first(split), bigEndian, maxLines, lines))
        return false;
    QByteArrayView appendix = bytes.sliced(split);
    // A CR that ends the UTF-16 text and an LF that starts the appendix are one break.
    const bool endsInCr =
        split >= 2 && (bigEndian ? qFromBigEndian<char16_t>(bytes.data() + split - 2)
                                 : qFromLittleEndian<char16_t>(bytes.data() + split - 2)) == u'\r';
    if (endsInCr && appendix.startsWith('\n'))
        appendix = appendix.sliced(1);
    return splitUtf8(appendix, InvalidUtf8::Replace, maxLines, lines);
}

QString decodeByMark(QByteArrayView bytes)
{
    // The mark is cut off here rather than left to a decoder, which would also
    // swallow a U+FEFF that follows it as part of the text.
    if (bytes.startsWith(Utf8Mark))
        return decodeUtf8(bytes.sliced(Utf8Mark.size()), InvalidUtf8::Replace);
    if (bytes.startsWith(Utf16LeMark))
        return decodeUtf16File(bytes.sliced(Utf16LeMark.size()), false);
    if (bytes.startsWith(Utf16BeMark))
        return decodeUtf16File(bytes.sliced(Utf16BeMark.size()), true);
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
    return text.toUtf8();
}

qsizetype utf8Appendix(QByteArrayView utf16Text)
{
    if (!utf16Text.endsWith('\n'))
        return utf16Text.size();
    qsizetype lastZero = utf16Text.size() - 1;
    while (lastZero >= 0 && utf16Text[lastZero] != '\0')
        --lastZero;
    // The code unit boundary after the last zero byte, or the start without one.
    const qsizetype start = (lastZero + 2) & ~qsizetype(1);
    if (start >= utf16Text.size() || !isValidUtf8(utf16Text.sliced(start)))
        return utf16Text.size();
    return start;
}

QByteArray textFileBytes(QStringView text)
{
    QString lines;
    lines.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            lines.append(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            lines.append(text[i]);
        }
    }
    if (!lines.isEmpty() && !lines.endsWith(u'\n'))
        lines.append(u'\n');
    return encodeTextFile(lines);
}

QByteArray readRegularFile(const QString &path, qint64 maxBytes, const ReadEnough &enough)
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
    // reports no size, is read on, but never past maxBytes. A read that may stop early
    // starts small.
    constexpr qint64 FirstPiece = 64 * 1024;
    const qint64 room = status.st_size + 1;
    QByteArray bytes(static_cast<qsizetype>(enough ? std::min(room, FirstPiece) : room),
                     Qt::Uninitialized);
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
        if (enough && enough(QByteArrayView(bytes.constData(), filled), filled - count))
            break;
    }
    bytes.truncate(filled);
    return bytes;
}

QString ReadTextFile(const QString &path)
{
    return decodeTextFile(readRegularFile(path, MaxTextFileBytes));
}

namespace {

// The file a save of path replaces: path itself, or where the user's own links at path
// lead. A link that another user owns is refused: following it would let that user
// choose which of this user's files the save replaces.
QByteArray fileToReplace(const QString &path)
{
    QByteArray current = QFile::encodeName(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status = {};
        if (::lstat(current.constData(), &status) != 0) {
            if (errno == ENOENT)
                return current;
            throwCannotCreate(path, systemText(errno));
        }
        if (!S_ISLNK(status.st_mode))
            return current;
        if (status.st_uid != ::geteuid() && status.st_uid != 0)
            throwCannotCreate(path, QStringLiteral("The link %1 belongs to another user")
                                        .arg(QFile::decodeName(current)));
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), target.data(), target.size());
        if (length < 0 || length >= target.size())
            throwCannotCreate(path, systemText(length < 0 ? errno : ENAMETOOLONG));
        target.truncate(length);
        if (!target.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            target.prepend(slash >= 0 ? current.left(slash + 1) : QByteArray());
        }
        current = target;
    }
    throwCannotCreate(path, systemText(ELOOP));
}

// A temporary file in an open folder, removed unless it was renamed into place.
class TemporaryFile final
{
public:
    TemporaryFile(int folder, const QByteArray &baseName)
        : m_folder(folder)
    {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_name = '.' + baseName + '.' +
                     QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            // 0600 from the first byte, and never through a link someone put there.
            m_fd = ::openat(folder, m_name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_placed && !m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    // Closes the file; errno says why when it fails.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }
    bool renameTo(const QByteArray &name)
    {
        m_placed = ::renameat(m_folder, m_name.constData(), m_folder, name.constData()) == 0;
        return m_placed;
    }

private:
    int m_folder = -1;
    int m_fd = -1;
    QByteArray m_name;
    bool m_placed = false;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        // A short write carries no error; the next attempt gives the system's reason.
        written += count;
    }
    return true;
}

} // namespace

void WriteTextFile(const QString &path, QStringView text)
{
    const QByteArray bytes = textFileBytes(text);
    // Never write a file that the next start would refuse to read.
    if (bytes.size() > MaxTextFileBytes)
        throwCannotCreate(path, systemText(EFBIG));
    const QByteArray target = fileToReplace(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folderName = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : target.left(slash);
    const QByteArray baseName = target.sliced(slash + 1);
    const FileDescriptor folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        throwCannotCreate(path, systemText(errno));
    // Never replace a FIFO, a device or a folder, nor a link put there meanwhile.
    struct stat status = {};
    if (::fstatat(folder.get(), baseName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(status.st_mode))
            throwCannotCreate(path, systemText(ELOOP));
        if (const QString reason = notRegularReason(status.st_mode); !reason.isEmpty())
            throwCannotCreate(path, reason);
        // A file made read-only stays as it is, though its folder would let it be replaced.
        if (::faccessat(folder.get(), baseName.constData(), W_OK, AT_EACCESS) != 0)
            throwCannotCreate(path, systemText(errno));
    } else if (errno != ENOENT) {
        throwCannotCreate(path, systemText(errno));
    }
    // The text goes to a temporary file beside the target, which replaces the target
    // only once it is complete and on the disk: a full disk or a killed process never
    // leaves half a file.
    TemporaryFile temporary(folder.get(), baseName);
    if (temporary.fd() < 0)
        throwCannotCreate(path, systemText(errno));
    // The creation mode was narrowed by the umask only; the file is exactly 0600.
    if (::fchmod(temporary.fd(), 0600) != 0 || !writeAll(temporary.fd(), bytes) ||
        ::fsync(temporary.fd()) != 0 || !temporary.close() || !temporary.renameTo(baseName))
        throwCannotCreate(path, systemText(errno));
    ::fsync(folder.get());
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

QStringList splitTextFile(const QByteArray &bytes, qsizetype maxLines)
{
    const QByteArrayView view(bytes);
    QStringList lines;
    bool split = false;
    if (view.startsWith(Utf8Mark))
        split = splitUtf8(view.sliced(Utf8Mark.size()), InvalidUtf8::Replace, maxLines, lines);
    else if (view.startsWith(Utf16LeMark))
        split = splitUtf16File(view.sliced(Utf16LeMark.size()), false, maxLines, lines);
    else if (view.startsWith(Utf16BeMark))
        split = splitUtf16File(view.sliced(Utf16BeMark.size()), true, maxLines, lines);
    else
        split = splitUtf8(view, InvalidUtf8::ReadAsWindows1252, maxLines, lines);
    if (split)
        return lines;
    lines = SplitLines(decodeTextFile(bytes));
    if (maxLines >= 0 && lines.size() > maxLines)
        lines.resize(maxLines);
    return lines;
}

QStringList LoadTextList(const QString &path, qsizetype maxLines)
{
    if (maxLines < 0)
        return splitTextFile(readRegularFile(path, MaxTextFileBytes), maxLines);
    // Once the bytes hold more than maxLines LFs, the first maxLines lines are whole in
    // them (a lone CR only ends a line sooner). Not so for the UTF-16 forms, whose lines
    // appended as UTF-8 are found from the file's end: they are read whole.
    qsizetype breaks = 0;
    const auto enough = [&breaks, maxLines](QByteArrayView read, qsizetype from) {
        if (read.size() < 2 || read.startsWith(Utf16LeMark) || read.startsWith(Utf16BeMark))
            return false;
        breaks += read.sliced(from).count('\n');
        return breaks > maxLines;
    };
    return splitTextFile(readRegularFile(path, MaxTextFileBytes, enough), maxLines);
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
