// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/filebytes.h"
#include "common/specialfiles.h"
#include "textfiles/textlistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tarvolin;

namespace {

// Checks reading, decoding, splitting, encoding and writing of text files that hold one entry per
// line. The first tests work on bytes in memory, in UTF-16 and UTF-8 with a mark and in unmarked
// UTF-8 or Windows-1252; the later ones go through real files. What is written is UTF-8 with LF
// breaks, whatever form was read. The file tests share one temporary directory, made before each
// table row and removed after it. For failures, a row arranges an obstacle, takes a snapshot of
// the directory, runs one action and expects a TextFileError and an unchanged snapshot.
QByteArray Hex(const char *hex)
{
    // fromHex skips characters that are not hex digits, so the spaces in the literals merely group
    // the bytes.
    return QByteArray::fromHex(hex);
}

// Builds a text from raw code units, so unpaired surrogates can be written down.
QString Units(std::initializer_list<char16_t> units)
{
    // QChar is a single 16-bit unit like char16_t, which is why the cast works. The string copies
    // the units, so it does not depend on the list after the return.
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

// Gives the system's own words for an error number, so the expected messages follow the system's
// language. strerror returns bytes in the local encoding.
QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Permission bits do not stop root, so rows that rely on a denied access are skipped, and only
// root can give a link to another user.
bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// Caps the size of every file this process writes, so a write fails half-way for
// any user, root included. SIGXFSZ is ignored so that the write reports EFBIG.
class FileSizeLimit final
{
public:
    // Saves the old limit and handler first, then ignores the signal before the limit is lowered.
    // In the other order, a write could meet the limit while SIGXFSZ still ends the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the old values keeps the hard limit as it was. Only the soft limit is
        // lowered, so the destructor may raise it again without special rights.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the steps in reverse: the limit is lifted before the old handler returns, so the
    // signal's default action cannot strike in between.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the process-wide limit a second time, perhaps while another object
    // still relies on it.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Tells whether the limit was really set. Without it, the write under test would succeed and
    // the row would prove nothing.
    bool isActive() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// What stands where the file is read or written, before a read or write that fails.
enum class Before {
    Nothing,
    OldFile,
    FileWithoutReadAccess,
    ReadOnlyFile,
    // The file itself keeps its normal mode; it is the directory that allows no new, renamed or
    // removed entries.
    FileInReadOnlyDirectory,
    // A regular file stands where the path needs a directory, so the path cannot be resolved.
    RegularFileAbove,
    OneByteOverTheLimit,
    TwoAndAHalfGigabytes,
    // The kind the row's special file column names.
    SpecialFile
};

// The function that a failure row calls. The last two values differ in what stops the write:
// WriteOverTheLimit exceeds the program's own bound, while WriteUnderASizeLimit meets a limit that
// the system enforces in the middle of writing.
enum class Action { Read, Load, Write, Save, WriteOverTheLimit, WriteUnderASizeLimit };

} // namespace

// The macro specializes a Qt template, so it has to stand at global scope, outside the unnamed
// namespace of the enums.
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Action)

class TestTextListFile final : public QObject
{
    Q_OBJECT

private:
    // Belongs to one table row: init() makes it and cleanup() destroys it, so no row sees files
    // left by another.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString pathOf(const QString &name) const;
    QString copyFixture(const QString &name) const;
    QStringList filesInDir() const;
    // The result must be checked, since an obstacle that was not set up would make the row fail
    // for the wrong reason, or pass for it.
    [[nodiscard]] bool arrange(Before before, SpecialFile special, const QString &path) const;
    static void act(Action action, const QString &path);
    QStringList snapshot() const;

private slots:
    void init();
    void cleanup();
    void decodesBytes_data();
    void decodesBytes();
    void encodesText_data();
    void encodesText();
    void endsEveryLineWithLf_data();
    void endsEveryLineWithLf();
    void readsNoMoreLinesThanAsked_data();
    void readsNoMoreLinesThanAsked();
    void splitsLines_data();
    void splitsLines();
    void splitsFileBytesAsItsDecodedText_data();
    void splitsFileBytesAsItsDecodedText();
    void splitsRandomFileBytesAsItsDecodedText();
    void joinsLines_data();
    void joinsLines();
    void normalizesLineBreaks_data();
    void normalizesLineBreaks();
    void savesAndLoadsList_data();
    void savesAndLoadsList();
    void loadsListInAnyEncodingAndSavesUtf8_data();
    void loadsListInAnyEncodingAndSavesUtf8();
    void loadsHistoryWithoutMark_data();
    void loadsHistoryWithoutMark();
    void editorTextGetsItsLastLineEnded();
    void writeReplacesWholeFileReadableByItsOwnerAlone_data();
    void writeReplacesWholeFileReadableByItsOwnerAlone();
    void writeFollowsOnlyTheUsersOwnLinks_data();
    void writeFollowsOnlyTheUsersOwnLinks();
    void failureNamesTheFileAndChangesNothing_data();
    void failureNamesTheFileAndChangesNothing();
    void writesAndReadsBackLongTexts_data();
    void writesAndReadsBackLongTexts();
    void readsAFileOfExactlyTheLimit();
    void readStopsAtTheBoundWhateverTheSizeSaid_data();
    void readStopsAtTheBoundWhateverTheSizeSaid();
};

QString TestTextListFile::pathOf(const QString &name) const
{
    return m_dir->filePath(name);
}

// Works on a copy, so the fixture stays untouched. QFile::copy hands on the source's permissions,
// which may lack write access, so owner read and write are set afterwards. TARVOLIN_FIXTURES has
// to be a string literal, as it is joined with "/" at compile time.
QString TestTextListFile::copyFixture(const QString &name) const
{
    const QString target = pathOf(name);
    QFile::copy(QStringLiteral(TARVOLIN_FIXTURES "/") + name, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Hidden and System are included so that a leftover temporary file with a leading dot, or a FIFO
// or socket, would show up.
QStringList TestTextListFile::filesInDir() const
{
    return QDir(m_dir->path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Puts in place what stands in the directory before a failing read or write.
bool TestTextListFile::arrange(Before before, SpecialFile special, const QString &path) const
{
    // The UTF-16LE mark, then "old" and CR LF. A write that succeeds replaces this with UTF-8, so
    // an untouched file is easy to tell from a rewritten one.
    const QByteArray old = Hex("FFFE 6F00 6C00 6400 0D000A00");
    switch (before) {
    case Before::Nothing:
        return true;
    case Before::OldFile:
        return writeBytes(path, old);
    case Before::FileWithoutReadAccess:
        // The content is written before the access is taken away, and the modes of the next two
        // cases are set in the same order.
        return writeBytes(path, old) && QFile::setPermissions(path, QFile::WriteOwner);
    case Before::ReadOnlyFile:
        return writeBytes(path, old) && QFile::setPermissions(path, QFile::ReadOwner);
    case Before::FileInReadOnlyDirectory:
        // Reading and entering the directory stay allowed, so snapshot() can still list it. The
        // test gives the write access back afterwards.
        return writeBytes(path, old) &&
               QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
    case Before::RegularFileAbove:
        // For "plain.txt/hist.txt" this writes plain.txt, the place where the directory would have
        // to be.
        return writeBytes(QFileInfo(path).path(), "keep");
    case Before::OneByteOverTheLimit:
        // The file has the stated size but little data on the disk; the gap reads as zero bytes.
        // It is the smallest size that must be refused.
        return writeSparseFile(path, Hex("FFFE 6100"), MaxTextFileBytes + 1);
    case Before::TwoAndAHalfGigabytes:
        // This size is above 2,147,483,647, so it does not fit in a signed 32-bit number, and a
        // size cut to 32 bits would be noticed.
        return writeSparseFile(path, Hex("FFFE 6100"), 2'500'000'000);
    case Before::SpecialFile:
        return makeSpecialFile(special, path);
    }
    // Each enumerator returns inside the switch, so this serves only a value outside the enum.
    return false;
}

// Runs the action and drops its result. The callers expect a TextFileError to leave this function;
// a plain return means that the action succeeded.
void TestTextListFile::act(Action action, const QString &path)
{
    switch (action) {
    case Action::Read:
        ReadTextFile(path);
        return;
    case Action::Load:
        LoadTextList(path);
        return;
    case Action::Write:
        WriteTextFile(path, u"new");
        return;
    case Action::Save:
        SaveTextList(path, {QStringLiteral("a")});
        return;
    case Action::WriteOverTheLimit:
        // Each x takes one byte in UTF-8, and the LF that ends the last line makes the output one
        // byte longer than MaxTextFileBytes.
        WriteTextFile(path, QString(MaxTextFileBytes, u'x'));
        return;
    case Action::WriteUnderASizeLimit: {
        // The limit lies far below the 100,001 bytes to be written. It is lifted when the
        // exception leaves this block, so the comparison of the directory afterwards is not
        // affected.
        const FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        WriteTextFile(path, QString(100000, u'x'));
        return;
    }
    }
}

// Every entry of the directory: name, type, size and link target, and the bytes
// of a small regular file.
QStringList TestTextListFile::snapshot() const
{
    QStringList entries;
    // The order by name is fixed, so two lists of the same directory can be compared entry by
    // entry.
    for (const QFileInfo &entry :
         QDir(m_dir->path())
             .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name)) {
        const QString path = entry.filePath();
        const char type = fileTypeOf(path);
        // Just small regular files are read. Opening a FIFO could block, and the sparse file of
        // 2.5 GB would have to be held in memory twice over as hex.
        const bool small = type == '-' && entry.size() < 1024 * 1024;
        // A directory is listed with size 0, because the size a file system reports for one may
        // change without any change to its visible entries.
        entries.append(QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(entry.fileName(), QChar::fromLatin1(type))
                           .arg(entry.isDir() ? 0 : entry.size())
                           .arg(entry.symLinkTarget(),
                                small ? QString::fromLatin1(readBytes(path).toHex()) : QString()));
    }
    return entries;
}

// Qt Test calls this before each row of a table, not once per test function.
void TestTextListFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Destroying the object removes the directory and its content. That needs write access to the
// directory, which the failure test restores before this runs.
void TestTextListFile::cleanup()
{
    m_dir.reset();
}

void TestTextListFile::decodesBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("mark FF FE alone") << Hex("FFFE") << QString();
    QTest::newRow("one letter") << Hex("FFFE 6100") << QStringLiteral("a");
    // A UTF-16 unit takes two bytes, so the lone 62 after "a" is dropped instead of being read as
    // half a character.
    QTest::newRow("odd last byte ignored") << Hex("FFFE 6100 62") << QStringLiteral("a");
    QTest::newRow("UTF-16LE lines")
        << Hex("FFFE 6100 0D00 0A00 6200 0D00 0A00") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("UTF-16BE lines")
        << Hex("FEFF 0061 000D 000A 0062 000D 000A") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("UTF-16BE odd last byte ignored") << Hex("FEFF 0061 00") << QStringLiteral("a");
    QTest::newRow("UTF-8 lines") << Hex("EFBBBF 61 0D0A 62 0D0A") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("UTF-8 mark alone") << Hex("EFBBBF") << QString();

    // Only the mark is cut off: a U+FEFF right after it belongs to the text.
    QTest::newRow("UTF-16LE mark twice") << Hex("FFFE FFFE 6100") << Units({0xFEFF, u'a'});
    QTest::newRow("UTF-16BE mark twice") << Hex("FEFF FEFF 0061") << Units({0xFEFF, u'a'});
    QTest::newRow("UTF-8 mark twice") << Hex("EFBBBF EFBBBF 61") << Units({0xFEFF, u'a'});

    // Little-endian, 3D D8 is the unit D83D and 00 DE is DE00; together they are the one character
    // U+1F600.
    QTest::newRow("UTF-16LE surrogate pair") << Hex("FFFE 3DD8 00DE") << Units({0xD83D, 0xDE00});
    // Half pairs in UTF-16 are kept as they are, unlike invalid UTF-8 after a mark, which turns
    // into U+FFFD.
    QTest::newRow("UTF-16LE unpaired surrogates")
        << Hex("FFFE 00DC 6100 00D8") << Units({0xDC00, u'a', 0xD800});
    QTest::newRow("UTF-16BE unpaired surrogate") << Hex("FEFF D800 0061") << Units({0xD800, u'a'});

    QTest::newRow("NUL dropped from UTF-16LE")
        << Hex("FFFE 6100 0000 6200 0000") << QStringLiteral("ab");
    QTest::newRow("NUL dropped from UTF-16BE") << Hex("FEFF 0000 0061") << QStringLiteral("a");
    QTest::newRow("NUL dropped from UTF-8") << Hex("EFBBBF 61 00 62") << QStringLiteral("ab");
    QTest::newRow("NUL dropped without mark") << Hex("00 61 00 62 00") << QStringLiteral("ab");
    // The units are 0100 and 0001. Each has a zero byte, but neither is zero, so NULs may be
    // dropped only after the bytes have been joined into units.
    QTest::newRow("zero bytes of UTF-16 kept apart from NUL")
        << Hex("FFFE 0001 0100") << Units({0x0100, 0x0001});

    QTest::newRow("UTF-8 multi-byte")
        << Hex("EFBBBF 47 72 C3BC C39F 65 20 E282AC 20 F09F9880")
        << (QStringLiteral("Gr\u00FC\u00DFe \u20AC ") + Units({0xD83D, 0xDE00}));
    // Unicode's example of maximal subparts: one U+FFFD for each.
    QTest::newRow("invalid UTF-8, maximal subparts")
        << Hex("EFBBBF 61 F18080 E180 C2 62 80 63 80 BF 64")
        << QStringLiteral("a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd");
    // C0 can never start a sequence, and 80 may not follow E0, so none of the five bytes belongs
    // to a longer valid start and each gives its own U+FFFD.
    QTest::newRow("invalid UTF-8, overlong")
        << Hex("EFBBBF C0AF E080AF 61") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDa");
    // After ED the next byte may be at most 9F, so A0 does not continue it and the three bytes
    // count one by one.
    QTest::newRow("invalid UTF-8, encoded surrogate")
        << Hex("EFBBBF EDA080 61") << QStringLiteral("\uFFFD\uFFFD\uFFFDa");
    QTest::newRow("invalid UTF-8, above U+10FFFF")
        << Hex("EFBBBF F4908080 F5 FF") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    // F0 9F 98 is a correct start of a four-byte sequence that merely lacks its end, so the three
    // bytes give a single U+FFFD.
    QTest::newRow("invalid UTF-8, cut at the end")
        << Hex("EFBBBF 61 F09F98") << QStringLiteral("a\uFFFD");
    // Takes the first and last code points of the sequence lengths, along with D7FF and E000 on
    // both sides of the surrogate range, so a bound that is off by one would fail here.
    QTest::newRow("UTF-8 edges of the range")
        << Hex("EFBBBF 7F C280 DFBF E0A080 ED9FBF EE8080 EFBFBF F0908080 F48FBFBF")
        << (QStringLiteral("\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF") +
            Units({0xD800, 0xDC00, 0xDBFF, 0xDFFF}));

    // Without a mark: UTF-8, and every byte outside a valid sequence as Windows-1252.
    QTest::newRow("no mark, ASCII") << Hex("61 0D0A 62") << QStringLiteral("a\r\nb");
    QTest::newRow("no mark, UTF-8")
        << Hex("47 72 C3BC C39F 65 20 E282AC 20 F09F9880")
        << (QStringLiteral("Gr\u00FC\u00DFe \u20AC ") + Units({0xD83D, 0xDE00}));
    QTest::newRow("no mark, Windows-1252")
        << Hex("47 72 FC DF 65 20 80 20 E9") << QStringLiteral("Gr\u00FC\u00DFe \u20AC \u00E9");
    // C3 A9 is a valid sequence and gives one letter. E9 has a space after it, so it is read as
    // Windows-1252 and gives the same letter. E2 82 AC and the lone 80 both give the euro sign.
    // The choice is made within the line, not for the whole file.
    QTest::newRow("no mark, UTF-8 and Windows-1252 mixed")
        << Hex("C3A9 E9 20 E282AC 80") << QStringLiteral("\u00E9\u00E9 \u20AC\u20AC");
    // Windows-1252 assigns no character to 81, 8D, 8F, 90 and 9D. They become the code points of
    // the same number, so no byte is lost.
    QTest::newRow("no mark, every byte from 80 to 9F")
        << Hex("808182838485868788898A8B8C8D8E8F909192939495969798999A9B9C9D9E9F")
        << QStringLiteral("\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021"
                          "\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                          "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                          "\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178");
    // The spaces keep neighbouring bytes from forming valid UTF-8 sequences by chance.
    QTest::newRow("no mark, bytes A0 to FF alone")
        << Hex("A0 20 C0 20 DF 20 E0 20 F4 20 F8 20 FF")
        << QStringLiteral("\u00A0 \u00C0 \u00DF \u00E0 \u00F4 \u00F8 \u00FF");
    QTest::newRow("no mark, overlong form")
        << Hex("C0AF E080AF") << QStringLiteral("\u00C0\u00AF\u00E0\u20AC\u00AF");
    QTest::newRow("no mark, encoded surrogate")
        << Hex("EDA080") << QStringLiteral("\u00ED\u00A0\u20AC");
    QTest::newRow("no mark, above U+10FFFF")
        << Hex("F4908080") << QStringLiteral("\u00F4\u0090\u20AC\u20AC");
    // E2 82 starts a three-byte sequence, but 61 cannot complete it. The two bytes are then read
    // one by one, and the a is kept.
    QTest::newRow("no mark, sequence cut by ASCII")
        << Hex("E282 61") << QStringLiteral("\u00E2\u201Aa");
    QTest::newRow("no mark, sequence cut at the end")
        << Hex("61 E282") << QStringLiteral("a\u00E2\u201A");
    // The mark needs its third byte, BF. Without it, EF and BB are ordinary bytes of the text.
    QTest::newRow("no mark, UTF-8 mark cut short")
        << Hex("EFBB 61") << QStringLiteral("\u00EF\u00BBa");
    // A single byte is shorter than a UTF-16 mark, so FF and FE alone have to be read as text.
    QTest::newRow("no mark, byte FF alone") << Hex("FF") << QStringLiteral("\u00FF");
    QTest::newRow("no mark, byte FE alone") << Hex("FE") << QStringLiteral("\u00FE");
}

void TestTextListFile::decodesBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeTextFile(bytes), text);
}

void TestTextListFile::encodesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Needed because reading back does not return the written text in each row: half a pair and a
    // leading U+FEFF are changed on the way.
    QTest::addColumn<QString>("readBack");

    QTest::newRow("empty") << QString() << QByteArray() << QString();
    // encodeTextFile leaves breaks alone. Turning them into LF is checked for textFileBytes in the
    // next test.
    QTest::newRow("breaks as they are")
        << QStringLiteral("a\r\nb\rc") << Hex("61 0D0A 62 0D 63") << QStringLiteral("a\r\nb\rc");
    QTest::newRow("non-ASCII") << QStringLiteral("\u00FC\u20AC") << Hex("C3BC E282AC")
                               << QStringLiteral("\u00FC\u20AC");
    QTest::newRow("surrogate pair")
        << Units({0xD83D, 0xDE00}) << Hex("F09F9880") << Units({0xD83D, 0xDE00});
    // No text of the program holds half a pair: the editor and the query box keep pairs
    // whole, and the history cuts an entry between pairs. One read from a UTF-16 file
    // is written as "?", as the toolkit's encoder writes it.
    QTest::newRow("unpaired surrogate")
        << Units({0x61, 0xDC00}) << Hex("61 3F") << QStringLiteral("a?");
    // Without a mark of its own, the file reads a leading U+FEFF as the UTF-8 mark.
    QTest::newRow("leading U+FEFF")
        << Units({0xFEFF, 0x61}) << Hex("EFBBBF 61") << QStringLiteral("a");
}

void TestTextListFile::encodesText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    QCOMPARE(encodeTextFile(text), bytes);
    QCOMPARE(decodeTextFile(bytes), readBack);
}

// What a file is written with: UTF-8, every line break as LF and the last line ended.
void TestTextListFile::endsEveryLineWithLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // An empty text gets no LF. With one, it would read back as a list of one empty line instead
    // of an empty list.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("one empty line") << QStringLiteral("\r\n") << QByteArray("\n");
    QTest::newRow("last line without a break") << QStringLiteral("a\r\nb") << QByteArray("a\nb\n");
    QTest::newRow("last line with a break") << QStringLiteral("a\r\nb\r\n") << QByteArray("a\nb\n");
    // The empty last line is already ended by its own break, so no third LF is added.
    QTest::newRow("an empty last line") << QStringLiteral("a\r\n\r\n") << QByteArray("a\n\n");
    QTest::newRow("lone CR and lone LF") << QStringLiteral("a\rb\nc") << QByteArray("a\nb\nc\n");
    // LF followed by CR is two breaks, unlike CR followed by LF, so an empty line appears between
    // a and b.
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QByteArray("a\n\nb\n");
}

void TestTextListFile::endsEveryLineWithLf()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(textFileBytes(text), bytes);
    // Read back, the lines are the text's.
    QCOMPARE(SplitLines(decodeTextFile(bytes)), SplitLines(text));
}

void TestTextListFile::splitsLines_data()
{
    // CR LF counts as one break, and a lone CR or a lone LF as one each. A break ends its line, so
    // nothing is added after the last one.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no break") << QStringLiteral("a") << QStringList{"a"};
    QTest::newRow("CR LF between") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("CR LF at the end") << QStringLiteral("a\r\n") << QStringList{"a"};
    QTest::newRow("two CR LF at the end") << QStringLiteral("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("CR LF alone") << QStringLiteral("\r\n") << QStringList{""};
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringList{"a", "b"};
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringList{"a", "b"};
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
    // The first CR ends "a", and the CR LF after it ends an empty line.
    QTest::newRow("CR CR LF is two breaks")
        << QStringLiteral("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("empty lines inside")
        << QStringLiteral("\r\na\r\n\r\nb") << QStringList{"", "a", "", "b"};
    QTest::newRow("lone CR at the end") << QStringLiteral("a\r") << QStringList{"a"};
    QTest::newRow("lone LF alone") << QStringLiteral("\n") << QStringList{""};
}

void TestTextListFile::splitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitLines(text), lines);
}

// The lines of a file's bytes are those of its decoded text, split: the UTF-16
// forms take a shorter way there, which must end in the same place.
void TestTextListFile::splitsFileBytesAsItsDecodedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("UTF-16LE, CR LF")
        << Hex("FFFE 6100 0D000A00 6200 0D000A00") << QStringList{"a", "b"};
    QTest::newRow("UTF-16BE, CR LF") << Hex("FEFF 0061 000D000A 0062") << QStringList{"a", "b"};
    // Read as units, this is a CR b LF c LF CR d. The LF CR makes two breaks, hence the empty line
    // between c and d.
    QTest::newRow("UTF-16LE, lone CR, lone LF, LF CR")
        << Hex("FFFE 6100 0D00 6200 0A00 6300 0A000D00 6400")
        << QStringList{"a", "b", "c", "", "d"};
    QTest::newRow("UTF-16LE, empty lines only")
        << Hex("FFFE 0D000A00 0D000A00") << QStringList{"", ""};
    QTest::newRow("UTF-16LE, mark only") << Hex("FFFE") << QStringList();
    QTest::newRow("UTF-16LE, odd byte at the end") << Hex("FFFE 6100 62") << QStringList{"a"};
    QTest::newRow("UTF-16LE, surrogates")
        << Hex("FFFE 3DD8 00DE 0D000A00 00DC")
        << QStringList{QString::fromUtf16(u"\U0001F600"), Units({0xDC00})};
    QTest::newRow("UTF-16LE, NUL inside a line") << Hex("FFFE 6100 0000 6200") << QStringList{"ab"};
    // Once the NUL is dropped, CR and LF stand next to each other and are one break. Splitting
    // before the NUL is skipped would put an empty line between a and b.
    QTest::newRow("UTF-16LE, NUL between CR and LF")
        << Hex("FFFE 6100 0D00 0000 0A00 6200") << QStringList{"a", "b"};
    // The NUL is dropped, so nothing follows the last break and no empty line may be added for it.
    QTest::newRow("UTF-16BE, NUL after the last break")
        << Hex("FEFF 0061 000D 000A 0000") << QStringList{"a"};
    QTest::newRow("UTF-8 mark") << Hex("EFBBBF 61 0D0A 62") << QStringList{"a", "b"};
    QTest::newRow("no mark") << Hex("61 0A 0D 62") << QStringList{"a", "", "b"};
    QTest::newRow("no mark, NUL between CR and LF")
        << Hex("61 0D 00 0A 62") << QStringList{"a", "b"};
    // `echo >>` on a file of the program's: the appended bytes are UTF-8 and end in LF.
    QTest::newRow("UTF-8, a line appended") << Hex("61 0A 746561 0A") << QStringList{"a", "tea"};
    // Taken as UTF-16, 74 65 61 0A would be two unrelated characters. The end of the file holds no
    // zero byte, is valid UTF-8 and ends in LF, so it is read as UTF-8 and gives "tea".
    QTest::newRow("UTF-16LE, a line appended")
        << Hex("FFFE 6100 0D000A00 746561 0A") << QStringList{"a", "tea"};
    QTest::newRow("UTF-16LE without a last break, a line appended")
        << (Hex("FFFE 6100 7C00 6800 3A00 2F00 2F00") + "Arch|https://x/?q=\n")
        << QStringList{"a|h://", "Arch|https://x/?q="};
    QTest::newRow("UTF-16LE mark alone, a line appended")
        << Hex("FFFE 746561 0A") << QStringList{"tea"};
    QTest::newRow("UTF-16LE, two lines appended, one not ASCII")
        << Hex("FFFE 6100 0D000A00 746561 0A 7468C3A9 0A")
        << QStringList{"a", "tea", QStringLiteral("th\u00E9")};
    // The CR is the last UTF-16 unit and the LF the first appended byte. Together they count as
    // one break, so there is no empty line between a and b.
    QTest::newRow("UTF-16LE ending in a CR, a line appended after an LF")
        << Hex("FFFE 6100 0D00 0A 62 0A") << QStringList{"a", "b"};
    QTest::newRow("UTF-16BE, a line appended")
        << Hex("FEFF 0061 000D 000A 746561 0A") << QStringList{"a", "tea"};
    // In big-endian order the zero byte comes first, so the 3D after it is still the second half
    // of "=". The appended part starts at the next whole unit, not directly after the last zero
    // byte.
    QTest::newRow("UTF-16BE without a last break, a line appended")
        << Hex("FEFF 0061 003D 746561 0A") << QStringList{"a=", "tea"};
    // UTF-16 text of other scripts holds no zero byte either, but is no UTF-8 ending in LF.
    QTest::newRow("UTF-16LE, Chinese without a last break")
        << Hex("FFFE 6100 0D000A00 2D4E 8765") << QStringList{"a", QStringLiteral("\u4E2D\u6587")};
    QTest::newRow("UTF-16LE, Chinese with CR LF")
        << Hex("FFFE 2D4E 8765 0D000A00") << QStringList{QStringLiteral("\u4E2D\u6587")};
    // FF never occurs in UTF-8, so the tail stays UTF-16: 74 FF is U+FF74, and the odd 0A at the
    // end is ignored.
    QTest::newRow("UTF-16LE, appended bytes that are not UTF-8")
        << Hex("FFFE 6100 0D000A00 74FF 0A") << QStringList{"a", QStringLiteral("\uFF74")};
}

void TestTextListFile::splitsFileBytesAsItsDecodedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // The expected lines are checked for the direct split and for decoding followed by splitting,
    // so an error that both share is found too.
    QCOMPARE(splitTextFile(bytes), lines);
    QCOMPARE(SplitLines(decodeTextFile(bytes)), lines);
}

// Random bytes after each mark, rich in breaks and NULs.
void TestTextListFile::splitsRandomFileBytesAsItsDecodedText()
{
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    QRandomGenerator random(11);
    const QByteArray marks[] = {Hex("FFFE"), Hex("FEFF"), Hex("EFBBBF"), QByteArray()};
    // D8 and DC can become the high byte of a surrogate, and the other pieces are the bytes that
    // the splitting treats specially, with one plain letter.
    const char pieces[] = {'\0', '\r', '\n', 'a', '\xD8', '\xDC'};
    // The four marks take turns, so each gets 1000 rounds.
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = marks[round % 4];
        // bounded(24) gives 0 to 23, so empty contents and odd lengths occur as well.
        const int length = static_cast<int>(random.bounded(24));
        for (int i = 0; i < length; ++i)
            bytes += pieces[random.bounded(static_cast<int>(sizeof pieces))];
        QCOMPARE(splitTextFile(bytes), SplitLines(decodeTextFile(bytes)));
    }
}

// A file of millions of lines costs no more than the lines kept, in every form.
void TestTextListFile::readsNoMoreLinesThanAsked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    // These are 8,388,608 line breaks. A split that builds all lines before cutting the list would
    // need memory for each of them.
    const QByteArray manyEmptyLines(8 * 1024 * 1024, '\n');
    QTest::newRow("UTF-8, millions of empty lines")
        << QByteArray("a\n") + manyEmptyLines << QStringList{"a", "", ""};
    QTest::newRow("UTF-8 mark") << Hex("EFBBBF 61 0A 62 0A 63 0A") << QStringList{"a", "b", "c"};
    // The length is given because the literal contains a NUL. The unit 0A 00 is repeated until it
    // fills 8 MiB.
    QTest::newRow("UTF-16LE, millions of empty lines")
        << Hex("FFFE 6100 0A00") + QByteArray("\n\0", 2).repeated(4 * 1024 * 1024)
        << QStringList{"a", "", ""};
    // The bound falls inside the appended part: a comes from the UTF-16 text, b and c from the
    // UTF-8 tail, and d is left out.
    QTest::newRow("UTF-16LE, a line appended")
        << Hex("FFFE 6100 0D000A00 62 0A 63 0A 64 0A") << QStringList{"a", "b", "c"};
    QTest::newRow("fewer lines than asked") << Hex("61 0A") << QStringList{"a"};
    // The first line alone takes 204,800 bytes, so a reader that stopped after a fixed small
    // amount, and not after enough breaks, would cut it short.
    QTest::newRow("CR LF, a long first line") << QByteArray(200 * 1024, 'x') + "\r\nb\r\nc\r\nd\r\n"
                                              << QStringList{QString(200 * 1024, u'x'), "b", "c"};
    // The three lines end in lone CRs, before the first LF. A reader that counted LFs alone would
    // look for its lines too far on.
    QTest::newRow("lone CRs, then LFs")
        << QByteArray("a\rb\rc\rd\n") + QByteArray(100 * 1024, '\n') << QStringList{"a", "b", "c"};
    QTest::newRow("a NUL in the file")
        << Hex("61 0A 00 62 0A 63 0A 64 0A") << QStringList{"a", "b", "c"};
}

void TestTextListFile::readsNoMoreLinesThanAsked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // At most three lines are asked for, and "fewer lines than asked" shows that the result is not
    // padded.
    QCOMPARE(splitTextFile(bytes, 3), lines);
    // The file, read no further than needed, gives the same lines.
    const QString path = pathOf("hist.txt");
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(LoadTextList(path, 3), lines);
}

void TestTextListFile::joinsLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty list") << QStringList() << QString();
    // Each line gets its own break, the last one included. That keeps a list of one empty line
    // apart from an empty list, whose text is empty.
    QTest::newRow("one empty line") << QStringList{""} << QStringLiteral("\r\n");
    QTest::newRow("two lines") << QStringList{"a", "b"} << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("last line empty") << QStringList{"a", ""} << QStringLiteral("a\r\n\r\n");
    QTest::newRow("empty lines only") << QStringList{"", ""} << QStringLiteral("\r\n\r\n");
}

void TestTextListFile::joinsLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    QCOMPARE(JoinLines(lines), text);
    // Splitting must undo joining for each of these lists, or lines would be lost or added between
    // saving and loading.
    QCOMPARE(SplitLines(text), lines);
}

void TestTextListFile::normalizesLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normal");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no break") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("CR LF stays") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb");
    QTest::newRow("LF CR is two breaks")
        << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb");
    // The first CR becomes CR LF, and the CR LF after it stays one break, which makes two in all.
    QTest::newRow("CR CR LF is two breaks")
        << QStringLiteral("a\r\r\nb") << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("break at the end") << QStringLiteral("a\n") << QStringLiteral("a\r\n");
    QTest::newRow("lone CR at the end") << QStringLiteral("a\r") << QStringLiteral("a\r\n");
    QTest::newRow("LF alone") << QStringLiteral("\n") << QStringLiteral("\r\n");
}

void TestTextListFile::normalizesLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, normal);
    QCOMPARE(NormalizeLineBreaks(text), normal);
    // A text that is already normal must not change again; otherwise repeated loading would add
    // breaks.
    QCOMPARE(NormalizeLineBreaks(normal), normal);
    // Normalizing may change how a break is written, but not where lines begin and end.
    QCOMPARE(SplitLines(normal), SplitLines(text));
}

void TestTextListFile::savesAndLoadsList_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("two lines") << QStringList{"a", "b"} << Hex("61 0A 62 0A");
    QTest::newRow("empty list") << QStringList() << QByteArray();
    // A single LF is one empty line, while the empty list in the row above is a file of no bytes.
    QTest::newRow("one empty line") << QStringList{""} << Hex("0A");
    QTest::newRow("last line empty") << QStringList{"a", ""} << Hex("61 0A 0A");
    // The file functions keep repeated lines and do not merge them.
    QTest::newRow("repeated lines") << QStringList{"x", "x"} << Hex("78 0A 78 0A");
    QTest::newRow("non-ASCII and surrogate pair")
        << QStringList{QStringLiteral("\u00DF"), Units({0xD83D, 0xDE00})}
        << Hex("C39F 0A F09F9880 0A");
}

void TestTextListFile::savesAndLoadsList()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    const QString path = pathOf("hist.txt");
    SaveTextList(path, lines);
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(LoadTextList(path), lines);
}

void TestTextListFile::loadsListInAnyEncodingAndSavesUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("UTF-16LE") << Hex("FFFE 6100 0D000A00 6200 0D000A00");
    QTest::newRow("UTF-8 mark") << Hex("EFBBBF 61 0D0A 62 0D0A");
    QTest::newRow("UTF-16BE") << Hex("FEFF 0061 000D000A 0062 000D000A");
    QTest::newRow("no mark") << Hex("61 0D0A 62 0D0A");
    QTest::newRow("no mark, lone LF, no break at the end") << Hex("61 0A 62");
    QTest::newRow("UTF-16LE of an earlier version, a line appended")
        << Hex("FFFE 6100 0D000A00 62 0A");
}

void TestTextListFile::loadsListInAnyEncodingAndSavesUtf8()
{
    QFETCH(QByteArray, bytes);
    const QString path = pathOf("hist.txt");
    QVERIFY(writeBytes(path, bytes));
    const QStringList lines = LoadTextList(path);
    QCOMPARE(lines, (QStringList{"a", "b"}));
    // Whatever form was read, saving writes plain UTF-8 with LF and no mark, so the file's old
    // encoding and breaks are not kept.
    SaveTextList(path, lines);
    QCOMPARE(readBytes(path), Hex("61 0A 62 0A"));
}

void TestTextListFile::loadsHistoryWithoutMark_data()
{
    QTest::addColumn<QString>("fixture");

    QTest::newRow("written as UTF-8") << QStringLiteral("hist-utf8.txt");
    QTest::newRow("written in Windows-1252") << QStringLiteral("hist-windows1252.txt");
    QTest::newRow("lines of both kinds") << QStringLiteral("hist-mixed.txt");
}

void TestTextListFile::loadsHistoryWithoutMark()
{
    QFETCH(QString, fixture);
    // The three fixtures hold the same lines in different encodings, so a single expected list
    // serves them all.
    const QStringList expected{QStringLiteral("Gr\u00FC\u00DFe aus K\u00F6ln"),
                               QStringLiteral("prix 5 \u20AC \u2013 na\u00EFve caf\u00E9"),
                               QStringLiteral("plain ascii")};
    QCOMPARE(LoadTextList(copyFixture(fixture)), expected);
}

void TestTextListFile::editorTextGetsItsLastLineEnded()
{
    const QString path = pathOf("search.txt");
    // The file ends without a break. The editor's text shows this as it is, and the missing LF is
    // added when the text is written.
    QVERIFY(writeBytes(path, "a\nb"));
    const QString editorText = NormalizeLineBreaks(ReadTextFile(path));
    QCOMPARE(editorText, QStringLiteral("a\r\nb"));
    WriteTextFile(path, editorText);
    QCOMPARE(readBytes(path), Hex("61 0A 62 0A"));
}

// The history and the settings are the user's alone, whatever the file's mode was and
// whatever the umask lets through.
void TestTextListFile::writeReplacesWholeFileReadableByItsOwnerAlone_data()
{
    // A mode of -1 means that no file exists beforehand.
    QTest::addColumn<int>("oldMode");
    QTest::addColumn<int>("umask");

    QTest::newRow("no file, umask 022") << -1 << 022;
    QTest::newRow("no file, umask 0") << -1 << 0;
    QTest::newRow("a file of mode 0644") << 0644 << 022;
    QTest::newRow("a file of mode 0666, umask 0") << 0666 << 0;
    QTest::newRow("a file of mode 0600, umask 077") << 0600 << 077;
}

void TestTextListFile::writeReplacesWholeFileReadableByItsOwnerAlone()
{
    QFETCH(int, oldMode);
    QFETCH(int, umask);

    const QString path = pathOf("hist.txt");
    if (oldMode >= 0) {
        // The old content is much longer than the new, so remains of it would show if the file
        // were overwritten in place without being cut.
        QVERIFY(writeBytes(path, QByteArray(1000, 'x')));
        // The mode is set by chmod after writing, because the umask would have taken bits away
        // when the file was created.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(oldMode)), 0);
    }
    // The local variable hides the function of the same name, hence the leading colons. The umask
    // belongs to the whole process, so the guard restores it even when a check below leaves the
    // function early.
    const mode_t oldUmask = ::umask(static_cast<mode_t>(umask));
    const auto restoreUmask = qScopeGuard([oldUmask] { ::umask(oldUmask); });
    WriteTextFile(path, u"a");
    QCOMPARE(readBytes(path), Hex("61 0A"));
    // The written file must be the only entry, so no temporary file may remain beside it.
    QCOMPARE(filesInDir(), QStringList{"hist.txt"});
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask keeps the permission bits and the set-user, set-group and sticky bits, and drops
    // the file type.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
}

// A link of the user's own is followed, and the file it leads to replaced; one that
// another user owns is refused, and what it leads to left alone.
void TestTextListFile::writeFollowsOnlyTheUsersOwnLinks_data()
{
    QTest::addColumn<bool>("othersLink");

    QTest::newRow("the user's own link") << false;
    QTest::newRow("another user's link") << true;
}

void TestTextListFile::writeFollowsOnlyTheUsersOwnLinks()
{
    QFETCH(bool, othersLink);

    const QString target = pathOf("elsewhere/history");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("elsewhere")));
    QVERIFY(writeBytes(target, "old\n"));
    const QString link = pathOf("hist.txt");
    QVERIFY(QFile::link(target, link));
    if (othersLink) {
        if (!RunningAsRoot())
            QSKIP("only root can give a link to another user");
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        // lchown changes the owner of the link itself, where chown would follow it and change the
        // target.
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }

    try {
        WriteTextFile(link, u"new");
        // Reaching this line means that the write went through, which is right for the user's own
        // link alone. The handler below checks the opposite case.
        QVERIFY(!othersLink);
        QCOMPARE(readBytes(target), QByteArray("new\n"));
    } catch (const TextFileError &error) {
        QVERIFY2(othersLink, qPrintable(error.message()));
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot create file \"%1\". The link %1 belongs to another user")
                     .arg(link));
        QCOMPARE(readBytes(target), QByteArray("old\n"));
    }
    // In both cases the link has to remain a link to the same target; replacing it with a regular
    // file would be an error.
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    // Looks in the target's directory too, since a temporary file could have been left there
    // rather than beside the link.
    QCOMPARE(
        QDir(pathOf("elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"history"});
}

// A read or write that fails names the file and the cause, in UTF-8 for what(),
// and leaves the directory exactly as it was: the old file whole, whatever stood
// there in place, and no temporary file beside it. An empty reason takes any
// cause; an empty verb takes any failure of a list file.
void TestTextListFile::failureNamesTheFileAndChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Before>("before");
    QTest::addColumn<SpecialFile>("special");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("reason");

    // SpecialFile::Directory only fills the column here: arrange() looks at it for
    // Before::SpecialFile alone.
    const auto row = [](const char *what, const QString &name, Before before, Action action,
                        const char *verb, const QString &reason) {
        QTest::newRow(what) << name << before << SpecialFile::Directory << action
                            << QString::fromLatin1(verb) << reason;
    };
    const auto special = [](const char *what, SpecialFile kind, Action action, const char *verb,
                            const QString &reason) {
        QTest::newRow(what) << QStringLiteral("hist.txt") << Before::SpecialFile << kind << action
                            << QString::fromLatin1(verb) << reason;
    };
    const QString hist = QStringLiteral("hist.txt");
    const QString missing = QStringLiteral("missing.txt");
    const QString notRegular = QStringLiteral("Not a regular file");
    const QString anyReason;

    row("read of a missing file", missing, Before::Nothing, Action::Read, "open",
        SystemText(ENOENT));
    row("load of a missing file", missing, Before::Nothing, Action::Load, "open",
        SystemText(ENOENT));
    // The name has letters outside ASCII, so the check of what() as UTF-8 has something to prove.
    row("read of a missing file with a non-ASCII name", QStringLiteral("K\u00F6ln \u20AC.txt"),
        Before::Nothing, Action::Read, "open", SystemText(ENOENT));
    // Reading one of these as a list file must neither wait for a FIFO's writer nor
    // read a device without end: each is refused at once.
    special("load of a directory", SpecialFile::Directory, Action::Load, "open",
            SystemText(EISDIR));
    special("load of a FIFO", SpecialFile::Fifo, Action::Load, "open", notRegular);
    special("load of a link to a FIFO", SpecialFile::LinkToFifo, Action::Load, "open", notRegular);
    special("load of a socket", SpecialFile::Socket, Action::Load, "open", notRegular);
    special("load of a link to /dev/zero", SpecialFile::LinkToDevZero, Action::Load, "open",
            notRegular);
    // Reading /dev/null ends at once without data, so if it were not refused, it would pass for an
    // empty list.
    special("load of a link to /dev/null", SpecialFile::LinkToDevNull, Action::Load, "open",
            notRegular);
    // The files are sparse: they read as "a" and NULs.
    row("read of a file one byte over 64 MiB", hist, Before::OneByteOverTheLimit, Action::Read,
        "open", SystemText(EFBIG));
    row("read of a file of 2.5 GB", hist, Before::TwoAndAHalfGigabytes, Action::Read, "open",
        SystemText(EFBIG));
    row("read without read access", hist, Before::FileWithoutReadAccess, Action::Read, "open",
        SystemText(EACCES));
    row("save below a regular file", QStringLiteral("plain.txt/hist.txt"), Before::RegularFileAbove,
        Action::Save, "create", SystemText(ENOTDIR));
    // No device here: a write that went wrong would replace it.
    special("save over a directory", SpecialFile::Directory, Action::Save, "create", anyReason);
    special("save over a FIFO", SpecialFile::Fifo, Action::Save, "create", anyReason);
    special("save over a link to a FIFO", SpecialFile::LinkToFifo, Action::Save, "create",
            anyReason);
    special("save over a socket", SpecialFile::Socket, Action::Save, "create", anyReason);
    // The program never writes a file that it would refuse to read back.
    row("write of a text over 64 MiB", hist, Before::OldFile, Action::WriteOverTheLimit, "create",
        SystemText(EFBIG));
    // Here the system stops the write partway, much as a full disk would, and the old file must
    // still be whole.
    row("write cut short by the file size limit", hist, Before::OldFile,
        Action::WriteUnderASizeLimit, "create", SystemText(EFBIG));
    row("write of a read-only file", hist, Before::ReadOnlyFile, Action::Write, "", anyReason);
    row("write in a read-only directory", hist, Before::FileInReadOnlyDirectory, Action::Write, "",
        anyReason);
}

void TestTextListFile::failureNamesTheFileAndChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(Before, before);
    QFETCH(SpecialFile, special);
    QFETCH(Action, action);
    QFETCH(QString, verb);
    QFETCH(QString, reason);

    const bool accessDenied = before == Before::FileWithoutReadAccess ||
                              before == Before::ReadOnlyFile ||
                              before == Before::FileInReadOnlyDirectory;
    if (accessDenied && RunningAsRoot())
        QSKIP("root reads and writes every file");
    const QString path = pathOf(name);
    QVERIFY(arrange(before, special, path));
    // Gives the directory its write access back even when a check returns early, since cleanup()
    // could not remove its content otherwise.
    const auto restore = qScopeGuard([this] {
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Taken after arrange(), so the obstacle belongs to the expected state, and before the action,
    // so any trace that the action leaves is a difference.
    const QStringList snapshotBefore = snapshot();
    try {
        act(action, path);
        QFAIL("no error");
    } catch (const TextFileError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), error.message());
        if (!verb.isEmpty()) {
            const QString start = QStringLiteral("Cannot %1 file \"%2\". ").arg(verb, path);
            QVERIFY2(error.message().startsWith(start), qPrintable(error.message()));
            // When the cause may vary, some text must still follow the fixed start of the message.
            if (reason.isEmpty())
                QVERIFY2(error.message().size() > start.size(), qPrintable(error.message()));
            else
                QCOMPARE(error.message(), start + reason);
        }
    }
    QCOMPARE(snapshot(), snapshotBefore);
}

// Up to the limit, what is written is read back whole.
void TestTextListFile::writesAndReadsBackLongTexts_data()
{
    QTest::addColumn<qsizetype>("characters");

    QTest::newRow("100,000 characters") << qsizetype(100000);
    // One character below the bound leaves room for the LF that ends the line, so the file has
    // exactly MaxTextFileBytes bytes.
    QTest::newRow("as many characters as 64 MiB hold") << MaxTextFileBytes - 1;
}

void TestTextListFile::writesAndReadsBackLongTexts()
{
    QFETCH(qsizetype, characters);

    const QString path = pathOf("hist.txt");
    QVERIFY(writeBytes(path, Hex("FFFE 6F00 6C00 6400 0D000A00")));
    const QString text(characters, u'x');
    WriteTextFile(path, text);
    QCOMPARE(QFileInfo(path).size(), characters + 1);
    // The text comes back with the LF that the writer added, and not as CR LF: ReadTextFile leaves
    // the breaks as they are in the file.
    QCOMPARE(ReadTextFile(path), text + u'\n');
}

void TestTextListFile::readsAFileOfExactlyTheLimit()
{
    const QString path = pathOf("hist.txt");
    // The counterpart of the row one byte over the limit: this size is still read. The gap after
    // "a" consists of NULs, which decoding drops.
    QVERIFY(writeSparseFile(path, Hex("FFFE 6100"), MaxTextFileBytes));
    QCOMPARE(ReadTextFile(path), QStringLiteral("a"));
}

// The bound holds for what is read, whatever the size said before: a file under
// /proc tells a size of 0 and holds more.
void TestTextListFile::readStopsAtTheBoundWhateverTheSizeSaid_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("bound");
    // An empty value means that the read must be refused; otherwise the bytes have to begin with
    // it.
    QTest::addColumn<QByteArray>("start");

    // An empty path stands for a file of five bytes that the test makes itself. A bound of 5 lets
    // it through and a bound of 4 does not.
    QTest::newRow("file of the bound's size") << QString() << qint64(5) << QByteArray("abcde");
    QTest::newRow("file one byte over the bound") << QString() << qint64(4) << QByteArray();
    // A check of the reported size would let this pass, as 0 is below 16. The refusal has to come
    // from counting the bytes actually read.
    QTest::newRow("size 0, more than the bound")
        << QStringLiteral("/proc/self/status") << qint64(16) << QByteArray();
    QTest::newRow("size 0, less than the bound")
        << QStringLiteral("/proc/self/status") << qint64(1 << 20) << QByteArray("Name:");
}

void TestTextListFile::readStopsAtTheBoundWhateverTheSizeSaid()
{
    QFETCH(QString, path);
    QFETCH(qint64, bound);
    QFETCH(QByteArray, start);

    if (path.isEmpty()) {
        path = pathOf("hist.txt");
        QVERIFY(writeBytes(path, "abcde"));
    }
    try {
        const QByteArray bytes = readRegularFile(path, bound);
        // A row without an expected start must not get here, since its read should have thrown.
        QVERIFY2(!start.isEmpty(), "read past the bound");
        QVERIFY(bytes.size() <= bound);
        QVERIFY2(bytes.startsWith(start), bytes.constData());
    } catch (const TextFileError &error) {
        QVERIFY2(start.isEmpty(), qPrintable(error.message()));
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot open file \"%1\". %2").arg(path, SystemText(EFBIG)));
    }
}

QTEST_APPLESS_MAIN(TestTextListFile)
#include "tst_textlistfile.moc"
