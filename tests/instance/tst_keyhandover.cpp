// SPDX-License-Identifier: GPL-3.0-or-later
// The line on which a later start hands the window the keys it held: what is written reads
// back the same, and the reader takes nothing but a whole, well-formed line.
#include "instance/keyhandover.h"

#include <QTest>

#include <vector>

using namespace Tarvolin;

namespace {

// Checks formatTypedKeysLine and parseTypedKeysLine against each other and against lines written
// out by hand. Keys go through format to a line and through parse back to keys, and describe turns
// both lists into text to be compared. The fixed lines matter beside the round trip, because a
// mistake made alike in writer and reader would cancel out there. A line is the word "keys", then
// for each key a space, p or r, two hex digits of keycode and four of state, then a newline.
GrabbedKey key(bool pressed, std::uint8_t keycode, std::uint16_t state)
{
    GrabbedKey grabbed;
    grabbed.pressed = pressed;
    grabbed.keycode = keycode;
    grabbed.state = state;
    return grabbed;
}

// The verdict with the keys read; for a line that is not complete the tests expect no keys at all.
struct Parsed
{
    TypedKeysLine result;
    std::vector<GrabbedKey> keys;
};

Parsed parse(const QByteArray &data)
{
    // The reader is not told the size of this buffer, so it has to hold TypedKeysLimit keys, the
    // most that a line may carry.
    std::vector<GrabbedKey> keys(TypedKeysLimit);
    std::size_t count = 0;
    const TypedKeysLine result = parseTypedKeysLine(
        data.constData(), static_cast<std::size_t>(data.size()), keys.data(), count);
    keys.resize(count);
    return {result, keys};
}

QByteArray format(const std::vector<GrabbedKey> &keys)
{
    // Room for the longest line, since the writer is given no size either; the length it returns
    // then cuts off the unused NULs.
    QByteArray line(TypedKeysLineLimit, '\0');
    line.resize(static_cast<qsizetype>(formatTypedKeysLine(keys.data(), keys.size(), line.data())));
    return line;
}

// Keys compared by what the line carries.
QByteArray describe(const std::vector<GrabbedKey> &keys)
{
    // key(true, 50, 0x2000) gives "down 50/2000 ", so a failed comparison shows which key went
    // wrong.
    QByteArray text;
    for (const GrabbedKey &grabbed : keys) {
        text += (grabbed.pressed ? "down " : "up ") + QByteArray::number(grabbed.keycode) + '/' +
                QByteArray::number(grabbed.state, 16) + ' ';
    }
    return text;
}

} // namespace

class TestTypedKeys final : public QObject
{
    Q_OBJECT

private slots:
    void keysAreWrittenAsOneLine_data();
    void keysAreWrittenAsOneLine();
    void longestLineReadsBack();
    void moreThanTheLimitAreCutToIt();
    void readerTakesOnlyAWholeWellFormedLine_data();
    void readerTakesOnlyAWholeWellFormedLine();
};

void TestTypedKeys::keysAreWrittenAsOneLine_data()
{
    QTest::addColumn<std::vector<GrabbedKey>>("keys");
    QTest::addColumn<QByteArray>("line");

    // No keys still make a whole line, which reads back as Complete with none.
    QTest::newRow("none") << std::vector<GrabbedKey>{} << QByteArray("keys\n");
    // 38 is 26 in hex, so the press is p, 26 and 0000: "p260000".
    QTest::newRow("a key struck") << std::vector<GrabbedKey>{key(true, 38, 0), key(false, 38, 0)}
                                  << QByteArray("keys p260000 r260000\n");
    QTest::newRow("shifted in the second group")
        << std::vector<GrabbedKey>{key(true, 50, 0x2000), key(true, 38, 0x2001)}
        << QByteArray("keys p322000 p262001\n");
    QTest::newRow("highest values")
        << std::vector<GrabbedKey>{key(false, 255, 0xffff)} << QByteArray("keys rffffff\n");
}

void TestTypedKeys::keysAreWrittenAsOneLine()
{
    QFETCH(std::vector<GrabbedKey>, keys);
    QFETCH(QByteArray, line);

    QCOMPARE(format(keys), line);
    const Parsed parsed = parse(line);
    QCOMPARE(parsed.result, TypedKeysLine::Complete);
    QCOMPARE(describe(parsed.keys), describe(keys));
}

void TestTypedKeys::longestLineReadsBack()
{
    std::vector<GrabbedKey> keys;
    // Differing fields show up keys that are swapped or lost: key 3 is a release with keycode 3
    // and state 21, written "r030015".
    for (std::size_t i = 0; i < TypedKeysLimit; ++i)
        keys.push_back(
            key(i % 2 == 0, static_cast<std::uint8_t>(i), static_cast<std::uint16_t>(i * 7)));
    const QByteArray line = format(keys);
    // Ties the two limits together: at 8 bytes a key, the word and the newline, a full line fills
    // the buffer in format exactly.
    QCOMPARE(line.size(), qsizetype(TypedKeysLineLimit));
    const Parsed parsed = parse(line);
    QCOMPARE(parsed.result, TypedKeysLine::Complete);
    QCOMPARE(describe(parsed.keys), describe(keys));
}

void TestTypedKeys::moreThanTheLimitAreCutToIt()
{
    // Ten keys too many: the writer has to drop them, or it would run past the buffer that format
    // gives it.
    const std::vector<GrabbedKey> keys(TypedKeysLimit + 10, key(true, 38, 0));
    const Parsed parsed = parse(format(keys));
    QCOMPARE(parsed.result, TypedKeysLine::Complete);
    QCOMPARE(parsed.keys.size(), TypedKeysLimit);
}

void TestTypedKeys::readerTakesOnlyAWholeWellFormedLine_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<TypedKeysLine>("result");
    QTest::addColumn<int>("count");

    const auto complete = TypedKeysLine::Complete;
    const auto incomplete = TypedKeysLine::Incomplete;
    const auto invalid = TypedKeysLine::Invalid;
    QTest::newRow("nothing yet") << QByteArray() << incomplete << 0;
    QTest::newRow("half a line") << QByteArray("keys p2600") << incomplete << 0;
    // Reading stops at the first newline, so the second line adds no key and does no harm to the
    // first.
    QTest::newRow("more after the line")
        << QByteArray("keys p260000\nkeys r260000\n") << complete << 1;
    QTest::newRow("another word") << QByteArray("summon x\n") << invalid << 0;
    QTest::newRow("word cut short") << QByteArray("key\n") << invalid << 0;
    QTest::newRow("field cut short") << QByteArray("keys p26000\n") << invalid << 0;
    QTest::newRow("field too long") << QByteArray("keys p2600000\n") << invalid << 0;
    // One digit less makes up for the second space, so the length is right and only the place of
    // the letter is wrong.
    QTest::newRow("two spaces") << QByteArray("keys  p26000\n") << invalid << 0;
    QTest::newRow("neither press nor release") << QByteArray("keys x260000\n") << invalid << 0;
    QTest::newRow("upper-case digit") << QByteArray("keys p2A0000\n") << invalid << 0;
    QTest::newRow("no digit") << QByteArray("keys p2g0000\n") << invalid << 0;
    // A sign has to be refused even where the field has its full length, as a general number
    // parser might take "-001".
    QTest::newRow("sign") << QByteArray("keys p26-001\n") << invalid << 0;
    QTest::newRow("carriage return") << QByteArray("keys p260000\r\n") << invalid << 0;
    // The literal is in two parts because "\0000" would be read as one octal escape and a 0.
    QTest::newRow("NUL in a field") << QByteArray("keys p26\0"
                                                  "000\n",
                                                  13)
                                    << invalid << 0;
    QTest::newRow("one field too many")
        << QByteArray("keys") + QByteArray(" p260000").repeated(TypedKeysLimit + 1) + '\n'
        << invalid << 0;
    // As many bytes as the longest line and still no newline: waiting for more could not complete
    // it, so it is Invalid and not Incomplete.
    QTest::newRow("endless line") << QByteArray(TypedKeysLineLimit, 'k') << invalid << 0;
}

void TestTypedKeys::readerTakesOnlyAWholeWellFormedLine()
{
    QFETCH(QByteArray, data);
    QFETCH(TypedKeysLine, result);
    QFETCH(int, count);

    const Parsed parsed = parse(data);
    QCOMPARE(parsed.result, result);
    QCOMPARE(int(parsed.keys.size()), count);
}

QTEST_GUILESS_MAIN(TestTypedKeys)
#include "tst_keyhandover.moc"
