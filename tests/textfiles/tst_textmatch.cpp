// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfiles/textmatch.h"

#include <QFile>
#include <QLocale>
#include <QTest>

#include <numeric>
#include <vector>

using namespace Tarvolin;

// Checks the text matching functions of the Tarvolin namespace: substring search, uppercasing,
// list lookup and splitting at a separator. QTest runs the private slots in declaration order, and
// a slot whose name ends in _data first fills the table of rows that its partner then runs through
// once per row, reading columns by name with QFETCH. The two substring searches share one table,
// so they must give the same answer for the same row. Two slots have no table: one changes the
// process-wide default locale for a moment, the other builds its expectations from the Unicode
// database on disk.
class TestTextMatch final : public QObject
{
    Q_OBJECT

private slots:
    void containsText_data();
    void containsText();
    void containsUpperAgreesWithContainsText_data();
    void containsUpperAgreesWithContainsText();
    void containsTextIgnoresUserLanguage();
    void simpleUpper_data();
    void simpleUpper();
    void everyBmpCharacterTakesItsSimpleUppercaseForm();
    void findEntry_data();
    void findEntry();
    void separatorPosition_data();
    void separatorPosition();
};

void TestTextMatch::containsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("contains");

    QTest::newRow("other letter case")
        << QStringLiteral("Color1=") << QStringLiteral("color1") << true;
    // An empty part is never found, not even in an empty text. QString::contains differs here,
    // since it reports an empty string as present everywhere.
    QTest::newRow("empty part") << QStringLiteral("abc") << QString() << false;
    QTest::newRow("empty text") << QString() << QStringLiteral("a") << false;
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("part longer than text")
        << QStringLiteral("ab") << QStringLiteral("abc") << false;
    QTest::newRow("whole text") << QStringLiteral("abc") << QStringLiteral("ABC") << true;
    QTest::newRow("at the start") << QStringLiteral("weather") << QStringLiteral("WEA") << true;
    QTest::newRow("at the end") << QStringLiteral("weather") << QStringLiteral("ther") << true;
    // The match begins at index 1. At index 0 two letters agree before the third fails, so a
    // search that skipped the letters already compared would miss it.
    QTest::newRow("after a false start") << QStringLiteral("aaab") << QStringLiteral("aab") << true;
    QTest::newRow("not contiguous") << QStringLiteral("a-b-c") << QStringLiteral("abc") << false;
    // The candidate at index 2 matches "ca" and then the text ends, so the search has to stop
    // there rather than read on or wrap round to the "ab" at the front.
    QTest::newRow("run past the end") << QStringLiteral("abca") << QStringLiteral("cab") << false;
    QTest::newRow("lowercase i matches I")
        << QStringLiteral("ISTANBUL") << QStringLiteral("istanbul") << true;
    QTest::newRow("dotless i upper-cases to I")
        << QStringLiteral("I") << QStringLiteral("\u0131") << true;
    // U+0130 is already uppercase and keeps its dot, while i becomes I, so the two never meet.
    QTest::newRow("dotted capital I stays apart")
        << QStringLiteral("i") << QStringLiteral("\u0130") << false;
    QTest::newRow("sharp s against SS")
        << QStringLiteral("Stra\u00DFe") << QStringLiteral("STRASSE") << false;
    QTest::newRow("SS against sharp s")
        << QStringLiteral("STRASSE") << QStringLiteral("stra\u00DFe") << false;
    QTest::newRow("sharp s against itself")
        << QStringLiteral("Stra\u00DFe") << QStringLiteral("STRA\u00DFE") << true;
    QTest::newRow("Cyrillic") << QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430")
                              << QStringLiteral("\u043C\u041E\u0421") << true;
    // Both small sigmas, U+03C3 and the final U+03C2, uppercase to U+03A3, which is why comparing
    // uppercase forms matches them.
    QTest::newRow("Greek final sigma")
        << QStringLiteral("\u039F\u0394\u039F\u03A3") << QStringLiteral("\u03BF\u03C2") << true;
    // QChar::toUpper misses these: their full uppercase form has two letters.
    QTest::newRow("Greek with iota subscript")
        << QStringLiteral("\u1F80 \u1FB3\u1FC3\u1FF3")
        << QStringLiteral("\u1F88 \u1FBC\u1FCC\u1FFC") << true;
    QTest::newRow("accented letters")
        << QStringLiteral("CAF\u00C9") << QStringLiteral("caf\u00E9") << true;
    QTest::newRow("accent is not ignored")
        << QStringLiteral("cafe") << QStringLiteral("caf\u00E9") << false;
    QTest::newRow("unpaired surrogate")
        << (QStringLiteral("x") + QChar(0xD800) + u'b') << (QString(QChar(0xD800)) + u'B') << true;
    // A character is one code unit, so letters beyond the BMP keep their case.
    QTest::newRow("letters beyond the BMP")
        << QString::fromUcs4(U"\U00010400") << QString::fromUcs4(U"\U00010428") << false;
}

void TestTextMatch::containsText()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(bool, contains);
    QCOMPARE(ContainsText(text, part), contains);
}

void TestTextMatch::containsUpperAgreesWithContainsText_data()
{
    // Adds the same columns and rows to this test's own table, so a new row there covers both
    // searches.
    containsText_data();
}

void TestTextMatch::containsUpperAgreesWithContainsText()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(bool, contains);
    // containsUpper gets both arguments already uppercased. The namespace is spelled out because
    // the test slot simpleUpper hides the function of that name inside this class.
    QCOMPARE(containsUpper(Tarvolin::simpleUpper(text), Tarvolin::simpleUpper(part)), contains);
}

void TestTextMatch::containsTextIgnoresUserLanguage()
{
    // A default-constructed QLocale takes on the current default, which is kept here to be
    // restored below.
    const QLocale previous;
    // Turkish rules pair i with U+0130 instead of I, so a search that followed the locale would
    // turn both results round.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const bool contains = ContainsText(u"ISTANBUL", u"istanbul");
    const bool dotted = ContainsText(u"\u0130STANBUL", u"istanbul");
    // Restored before the checks, because a failing QVERIFY returns at once and would leave
    // Turkish set for the tests that follow.
    QLocale::setDefault(previous);
    QVERIFY(contains);
    QVERIFY(!dotted);
}

void TestTextMatch::simpleUpper_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ASCII") << QStringLiteral("Color1=x") << QStringLiteral("COLOR1=X");
    QTest::newRow("sharp s keeps its length")
        << QStringLiteral("stra\u00DFe") << QStringLiteral("STRA\u00DFE");
    QTest::newRow("i without language rules") << QStringLiteral("i") << QStringLiteral("I");
    // U+01C5 is the titlecase and U+01C6 the lowercase form of one letter, and both go to U+01C4.
    QTest::newRow("titlecase digraph")
        << QStringLiteral("\u01C5\u01C6") << QStringLiteral("\u01C4\u01C4");
    QTest::newRow("ligature fi keeps its length")
        << QStringLiteral("\uFB01") << QStringLiteral("\uFB01");
    QTest::newRow("surrogates unchanged")
        << QString::fromUcs4(U"\U00010428") << QString::fromUcs4(U"\U00010428");
}

void TestTextMatch::simpleUpper()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(Tarvolin::simpleUpper(text), upper);
}

// Every BMP code point against the simple uppercase column of the Unicode Character
// Database, which Debian's unicode-data package installs.
void TestTextMatch::everyBmpCharacterTakesItsSimpleUppercaseForm()
{
    QFile database(QStringLiteral("/usr/share/unicode/UnicodeData.txt"));
    QVERIFY2(database.open(QIODevice::ReadOnly),
             "no /usr/share/unicode/UnicodeData.txt: install Debian's unicode-data");
    // Indexed by code point and filled with the identity, so a character without an uppercase
    // mapping is expected to stay as it is.
    std::vector<char16_t> expected(0x10000);
    std::iota(expected.begin(), expected.end(), char16_t(0));
    while (!database.atEnd()) {
        // Field 0 is the code point, field 12 the simple uppercase mapping, if any.
        const QList<QByteArray> fields = database.readLine().split(';');
        QVERIFY(fields.size() > 12);
        bool ok = false;
        const uint codePoint = fields[0].toUInt(&ok, 16);
        QVERIFY(ok);
        // Code points above 0xFFFF do not fit the table or a single QChar.
        if (codePoint > 0xFFFF || fields[12].isEmpty())
            continue;
        // For the letter a, field 0 is 0061 and field 12 is 0041, so expected[0x61] becomes 0x41.
        const uint upper = fields[12].toUInt(&ok, 16);
        // A larger value would be cut short by the cast to char16_t below.
        QVERIFY(ok && upper <= 0xFFFF);
        expected[codePoint] = char16_t(upper);
    }

    // Mismatches are gathered so that one run names them all instead of stopping at the first.
    QStringList wrong;
    // The counter is wider than 16 bits because a char16_t would wrap to 0 after 0xFFFF and the
    // loop would not end.
    for (uint codePoint = 0; codePoint <= 0xFFFF; ++codePoint) {
        // A character newer than Qt's tables cannot be mapped by the program.
        if (QChar::unicodeVersion(char32_t(codePoint)) == QChar::Unicode_Unassigned)
            continue;
        const QString character = QChar(char16_t(codePoint));
        const QString upper = QChar(expected[codePoint]);
        // The mapping must be exact, and the search must also find the uppercase form in the
        // original character.
        if (Tarvolin::simpleUpper(character) != upper || !ContainsText(character, upper))
            wrong.append(QString::asprintf("U+%04X", codePoint));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(u"wrong uppercase for "_qs + wrong.join(u' ')));
}

// A match needs the whole entry, ignoring case, and gives the index of the first such entry, or -1
// if there is none.
void TestTextMatch::findEntry_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("text");
    // QTest requires the streamed value to have exactly the column's type, hence the
    // qsizetype(...) around each number.
    QTest::addColumn<qsizetype>("index");

    const QStringList editSave{"Edit", "Save"};
    QTest::newRow("other letter case") << editSave << QStringLiteral("SAVE") << qsizetype(1);
    QTest::newRow("same letter case") << editSave << QStringLiteral("Edit") << qsizetype(0);
    QTest::newRow("beginning only") << editSave << QStringLiteral("Sav") << qsizetype(-1);
    QTest::newRow("more characters") << editSave << QStringLiteral("Saved") << qsizetype(-1);
    QTest::newRow("text inside an entry") << editSave << QStringLiteral("di") << qsizetype(-1);
    QTest::newRow("empty list") << QStringList() << QStringLiteral("a") << qsizetype(-1);
    // Index 1 wins over the equally good entry at index 2.
    QTest::newRow("first of two matches")
        << QStringList{"x", "SAVE", "save"} << QStringLiteral("Save") << qsizetype(1);
    QTest::newRow("non-ASCII letters") << QStringList{QStringLiteral("\u00C4RGER")}
                                       << QStringLiteral("\u00E4rger") << qsizetype(0);
    QTest::newRow("Greek final sigma")
        << QStringList{QStringLiteral("\u039F\u0394\u039F\u03A3")}
        << QStringLiteral("\u03BF\u03B4\u03BF\u03C2") << qsizetype(0);
    QTest::newRow("sharp s against SS")
        << QStringList{QStringLiteral("Stra\u00DFe")} << QStringLiteral("STRASSE") << qsizetype(-1);
    QTest::newRow("i against I") << QStringList{"Istanbul"} << QStringLiteral("istanbul")
                                 << qsizetype(0);
    // Precomposed and combining forms are different texts here.
    QTest::newRow("composed against combining") << QStringList{QStringLiteral("caf\u00E9")}
                                                << QStringLiteral("cafe\u0301") << qsizetype(-1);
    // Unlike ContainsText, the lookup does match case pairs stored as surrogates.
    QTest::newRow("letters beyond the BMP") << QStringList{QString::fromUcs4(U"\U00010400")}
                                            << QString::fromUcs4(U"\U00010428") << qsizetype(0);
}

void TestTextMatch::findEntry()
{
    QFETCH(QStringList, list);
    QFETCH(QString, text);
    QFETCH(qsizetype, index);
    QCOMPARE(FindEntry(list, text), index);
}

// The position is one past the first separator, which leaves 0 free to mean absent. In "a|b|c" the
// separator is at index 1, so the result is 2.
void TestTextMatch::separatorPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("first of several") << QStringLiteral("a|b|c") << QChar(u'|') << qsizetype(2)
                                      << QStringLiteral("a") << QStringLiteral("b|c");
    QTest::newRow("absent") << QStringLiteral("Color") << QChar(u'=') << qsizetype(0) << QString()
                            << QString();
    QTest::newRow("empty text") << QString() << QChar(u'|') << qsizetype(0) << QString()
                                << QString();
    QTest::newRow("at the start") << QStringLiteral("=x") << QChar(u'=') << qsizetype(1)
                                  << QString() << QStringLiteral("x");
    // The position equals the text length here, and sliced(7) on seven characters is still valid
    // and gives an empty string.
    QTest::newRow("at the end") << QStringLiteral("Color1=") << QChar(u'=') << qsizetype(7)
                                << QStringLiteral("Color1") << QString();
    // U+FF5C, the fullwidth bar at index 1, is passed over, and the plain bar at index 3 gives 4.
    QTest::newRow("exact character only")
        << QStringLiteral("a\uFF5Cb|c") << QChar(u'|') << qsizetype(4) << QStringLiteral("a\uFF5Cb")
        << QStringLiteral("c");
}

void TestTextMatch::separatorPosition()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(qsizetype, position);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(Tarvolin::separatorPosition(text, separator), position);
    // With position 0 there is nothing to split, and first(-1) would break that function's
    // precondition, so the before and after columns go unread in such rows.
    if (position > 0) {
        QCOMPARE(text.first(position - 1), before);
        QCOMPARE(text.sliced(position), after);
    }
}

// Runs the slots without creating an application object. The moc output included below supplies
// the meta-object through which QTest finds them.
QTEST_APPLESS_MAIN(TestTextMatch)
#include "tst_textmatch.moc"
