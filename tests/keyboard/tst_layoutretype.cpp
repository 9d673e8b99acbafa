// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/layoutretype.h"

#include <QHash>
#include <QTest>

using namespace Tarvolin;

namespace {

// Compiling a keymap takes tens of milliseconds; each set of layouts is compiled once.
LayoutKeymap keymapOf(const QString &layouts)
{
    // The cache lives until the program ends and is keyed by the exact string, so "us,ru" and
    // "ru,us" are separate entries. A null keymap would be kept like any other result.
    static QHash<QString, LayoutKeymap> compiled;
    auto found = compiled.find(layouts);
    if (found == compiled.end())
        found = compiled.insert(layouts, LayoutKeymap::fromNames(layouts));
    // Returned by value, so the caller's keymap stays usable when a later insert rehashes the
    // table and invalidates its iterators.
    return *found;
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name plus "_data"; slots without
// such a partner run once. Layout numbers count from 0 in the comma-separated list, so in "us,ru"
// 0 is us and 1 is ru.
class TestLayoutRetype final : public QObject
{
    Q_OBJECT

private slots:
    void retypesWithTheSameKeysInTheOtherLayout_data();
    void retypesWithTheSameKeysInTheOtherLayout();
    void retypingBackGivesTheTextTypedFirst_data();
    void retypingBackGivesTheTextTypedFirst();
    void threeLayoutsCycleBackToTheFirst();
    void keymapKnowsItsLayoutsAndTheNextOne_data();
    void keymapKnowsItsLayoutsAndTheNextOne();
    void unknownLayoutGivesNullKeymap();
};

void TestLayoutRetype::retypesWithTheSameKeysInTheOtherLayout_data()
{
    // Column names and types must match the QFETCH calls in the test. Plain string literals are
    // accepted for a QString column because Qt Test converts them from UTF-8.
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString usRu = QStringLiteral("us,ru");
    QTest::newRow("us to ru, letters") << usRu << 0 << 1 << "ghbdtn" << u"привет"_qs;
    QTest::newRow("us to ru, shifted letter and exclamation mark")
        << usRu << 0 << 1 << "Ghbdtn!" << u"Привет!"_qs;
    QTest::newRow("us to ru, comma is the key of б")
        << usRu << 0 << 1 << "ghbdtn," << u"приветб"_qs;
    QTest::newRow("ru to us") << usRu << 1 << 0 << u"Привет!"_qs << "Ghbdtn!";
    // The question mark is Shift+slash, which gives a comma in Russian; "<" is Shift+comma, which
    // gives a capital Б.
    QTest::newRow("us to ru, space and shifted punctuation")
        << usRu << 0 << 1 << "Ghbdtn? <jhbc" << u"Привет, Борис"_qs;
    QTest::newRow("ru to us, space and shifted punctuation")
        << usRu << 1 << 0 << u"Привет, Борис"_qs << "Ghbdtn? <jhbc";
    QTest::newRow("digits stay digits") << usRu << 0 << 1 << "1234567890"
                                        << "1234567890";
    QTest::newRow("shifted digits follow their keys") << usRu << 0 << 1 << "@#$^&" << u"\"№;:?"_qs;
    QTest::newRow("upper and lower case keep their level")
        << usRu << 0 << 1 << "QwErTy" << u"ЙцУкЕн"_qs;
    // Only the character without a key is kept. The letters around it are still converted: s, t,
    // r, a become ы, е, к, ф and the final e becomes у.
    QTest::newRow("German sharp s has no key in US: stays")
        << usRu << 0 << 1 << u"straße"_qs << u"ыекфßу"_qs;
    QTest::newRow("emoji has no key: stays, surrogates intact")
        << usRu << 0 << 1 << u"ok 👍"_qs << u"щл 👍"_qs;
    // A high surrogate with no partner must not swallow the character after it: q still becomes й.
    QTest::newRow("lone surrogate stays")
        << usRu << 0 << 1 << QString(QChar(0xD83D)) + u'q' << QString(QChar(0xD83D)) + u'й';
    QTest::newRow("empty text") << usRu << 0 << 1 << QString() << QString();
    QTest::newRow("control characters are no key's") << usRu << 0 << 1 << "a\tb" << u"ф\tи"_qs;

    const QString usDe = QStringLiteral("us,de");
    // The German Z sits where US has Y, so only the first letter changes; e and s share their
    // keys.
    QTest::newRow("German keyboard, meant US: Y and Z change places") << usDe << 1 << 0 << "Zes"
                                                                      << "Yes";
    QTest::newRow("US to German") << usDe << 0 << 1 << "Yes"
                                  << "Zes";
    QTest::newRow("German sharp s is the US minus key") << usDe << 1 << 0 << u"ß"_qs << "-";
    // The dead key has to yield the standalone accent U+00B4, not a combining mark that would
    // attach to the ß before it.
    QTest::newRow("US minus and equals: German sharp s and a dead acute, spacing")
        << usDe << 0 << 1 << "-=" << u"ß´"_qs;
    QTest::newRow("US backtick: German dead circumflex, spacing") << usDe << 0 << 1 << "`"
                                                                  << "^";
    // The @ is AltGr+Q in German, and the US Q key has only a plain and a shifted level. The
    // character is kept rather than lowered to q.
    QTest::newRow("AltGr character whose key has no such level in US stays")
        << usDe << 1 << 0 << u"q@"_qs << "q@";

    const QString usFr = QStringLiteral("us,fr");
    QTest::newRow("US to AZERTY letters") << usFr << 0 << 1 << "qwerty"
                                          << "azerty";
    // The same key gives & plain and 1 with Shift in AZERTY, so "1" becomes "&" and "!" becomes
    // "1".
    QTest::newRow("AZERTY digits are shifted") << usFr << 0 << 1 << "1!"
                                               << "&1";
    QTest::newRow("AZERTY dead keys give their spacing accents")
        << usFr << 0 << 1 << "[{" << u"^¨"_qs;
    // The circumflex can be typed in two places. Choosing AltGr+9 would lead to a US key without
    // that level, so the dead key next to P has to win.
    QTest::newRow("AZERTY circumflex goes back to its own key, not to AltGr+9")
        << usFr << 1 << 0 << u"^¨"_qs << "[{";

    const QString usUa = QStringLiteral("us,ua");
    QTest::newRow("US to Ukrainian") << usUa << 0 << 1 << "Ghbdsn!" << u"Привіт!"_qs;
    QTest::newRow("Ukrainian to US") << usUa << 1 << 0 << u"їжак"_qs << "];fr";
    // The і is on the US S key and is converted, while the ы before it is left alone.
    QTest::newRow("Russian letter with no Ukrainian key stays")
        << usUa << 1 << 0 << u"ыі"_qs << u"ыs"_qs;

    QTest::newRow("one layout: the same text") << QStringLiteral("us") << 0 << 0 << "ghbdtn"
                                               << "ghbdtn";
    // Target 1 does not exist when there is one layout; the text must come back as it was, not
    // converted to a clamped layout.
    QTest::newRow("layout out of range: unchanged") << QStringLiteral("us") << 0 << 1 << "ghbdtn"
                                                    << "ghbdtn";
    QTest::newRow("negative layout: unchanged") << usRu << -1 << 0 << "ghbdtn"
                                                << "ghbdtn";
}

void TestLayoutRetype::retypesWithTheSameKeysInTheOtherLayout()
{
    QFETCH(QString, layouts);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const LayoutKeymap keymap = keymapOf(layouts);
    // A null keymap returns text unchanged, so without this check the rows that expect unchanged
    // text could pass with no keymap at all.
    QVERIFY(!keymap.isNull());
    QCOMPARE(retypeInLayout(keymap, from, to, text), expected);
}

void TestLayoutRetype::retypingBackGivesTheTextTypedFirst_data()
{
    // There is no column for the expected result, since the text itself must come back after two
    // conversions.
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<QString>("text");

    // Everything a US keyboard types without AltGr.
    QString printableAscii;
    // Runs from space to tilde, 95 characters; 0x7F is the delete control character and is left
    // out.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printableAscii.append(QChar(c));
    QTest::newRow("US and Russian, every printable ASCII character")
        << QStringLiteral("us,ru") << printableAscii;
    QTest::newRow("US and Ukrainian, every printable ASCII character")
        << QStringLiteral("us,ua") << printableAscii;
    QTest::newRow("US and German, letters, digits and space")
        << QStringLiteral("us,de") << "The quick brown fox jumps over the lazy dog 0123456789";
    // The sentence holds all 26 letters, including those whose AZERTY partner is punctuation: m
    // becomes a comma and must return as m.
    QTest::newRow("US and AZERTY, letters and digits")
        << QStringLiteral("us,fr") << "The quick brown fox jumps over the lazy dog 0123456789";
}

void TestLayoutRetype::retypingBackGivesTheTextTypedFirst()
{
    QFETCH(QString, layouts);
    QFETCH(QString, text);

    const LayoutKeymap keymap = keymapOf(layouts);
    const QString there = retypeInLayout(keymap, 0, 1, text);
    // If neither call changed anything, the comparison below would pass without testing a
    // conversion.
    QVERIFY(there != text);
    QCOMPARE(retypeInLayout(keymap, 1, 0, there), text);
}

void TestLayoutRetype::threeLayoutsCycleBackToTheFirst()
{
    const LayoutKeymap keymap = keymapOf(QStringLiteral("us,ru,de"));
    QCOMPARE(keymap.layoutCount(), 3);
    const QString russian = retypeInLayout(keymap, 0, 1, u"Zes"_qs);
    QCOMPARE(russian, u"Яуы"_qs);
    // Each step feeds on the previous result. Я lies on the US Z key, which types Y in German, so
    // the text reads "Yes" here and becomes "Zes" again in the last step.
    const QString german = retypeInLayout(keymap, 1, 2, russian);
    QCOMPARE(german, u"Yes"_qs);
    QCOMPARE(retypeInLayout(keymap, 2, 0, german), u"Zes"_qs);
}

void TestLayoutRetype::keymapKnowsItsLayoutsAndTheNextOne_data()
{
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("activeLayout");
    QTest::addColumn<int>("nextLayout");

    QTest::newRow("one layout goes to itself") << "us" << 0 << 1 << 0 << 0;
    QTest::newRow("two layouts, first active") << "us,ru" << 0 << 2 << 0 << 1;
    QTest::newRow("two layouts, last active wraps") << "us,ru" << 1 << 2 << 1 << 0;
    QTest::newRow("three layouts, middle active") << "us,ru,de" << 1 << 3 << 1 << 2;
    // Group 3 of two layouts is 3 mod 2 = 1, and the one after it wraps to 0.
    QTest::newRow("active group past the last wraps") << "us,ru" << 3 << 2 << 1 << 0;
    // A negative group does not wrap backwards: -1 gives layout 0, not the last one.
    QTest::newRow("negative active group is the first") << "us,ru" << -1 << 2 << 0 << 1;
}

void TestLayoutRetype::keymapKnowsItsLayoutsAndTheNextOne()
{
    QFETCH(QString, layouts);
    QFETCH(int, active);
    QFETCH(int, count);
    QFETCH(int, activeLayout);
    QFETCH(int, nextLayout);

    // Built directly, not through keymapOf(), whose cache knows only the layout names and would
    // return the same keymap for different active groups.
    const LayoutKeymap keymap = LayoutKeymap::fromNames(layouts, {}, active);
    QCOMPARE(keymap.layoutCount(), count);
    QCOMPARE(keymap.activeLayout(), activeLayout);
    QCOMPARE(keymap.nextLayout(), nextLayout);
}

void TestLayoutRetype::unknownLayoutGivesNullKeymap()
{
    const LayoutKeymap keymap = LayoutKeymap::fromNames(QStringLiteral("no-such-layout"));
    QVERIFY(keymap.isNull());
    QCOMPARE(keymap.layoutCount(), 0);
    // With zero layouts even index 0 is out of range, and the text still has to come back intact.
    QCOMPARE(retypeInLayout(keymap, 0, 0, u"ghbdtn"), u"ghbdtn"_qs);
}

// Creates a QCoreApplication only, so the test needs no display. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLayoutRetype)
#include "tst_layoutretype.moc"
