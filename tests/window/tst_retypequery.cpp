// SPDX-License-Identifier: GPL-3.0-or-later
// A query typed in the wrong keyboard layout, typed again in the next one with a key:
// the text, the caret, the layout and what the change of the query sets off.
#include "common/formfixture.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using namespace Tarvolin;

namespace {

// Builds a layout from its first string alone and leaves the second empty; the Old Hungarian test
// fills both.
KeyboardLayout layoutNamed(const char *name)
{
    return {QString::fromLatin1(name), QString()};
}

// The order matters: a press moves one place along the list and wraps at its end, and the tests
// expect to start on "us", shown as EN.
const QList<KeyboardLayout> UsRu = {layoutNamed("us"), layoutNamed("ru")};
const QList<KeyboardLayout> UsRuDe = {layoutNamed("us"), layoutNamed("ru"), layoutNamed("de")};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once per row
// of it. Each run builds its own FormFixture, so no text, layout or counter carries over between
// rows.
class TestRetypeQuery final : public QObject
{
    Q_OBJECT

private slots:
    void retypeKeyTypesTheQueryAgainInTheNextLayout_data();
    void retypeKeyTypesTheQueryAgainInTheNextLayout();
    void pressedAgainItGoesOnToTheNextLayout_data();
    void pressedAgainItGoesOnToTheNextLayout();
    void retypedQueryLongerThanTheBoxHoldsIsRefusedWhole_data();
    void retypedQueryLongerThanTheBoxHoldsIsRefusedWhole();
    void retypedQueryIsSearchedAndKeptInTheHistory();
    void undoBringsBackWhatWasTyped();
    void screenReadersHearTheNewTextAndLayout();
};

// Each row streams its values in the order of the columns, and each value must have exactly its
// column's type. That is why the keys are held as int and a single modifier is wrapped in
// Qt::KeyboardModifiers.
void TestRetypeQuery::retypeKeyTypesTheQueryAgainInTheNextLayout_data()
{
    QTest::addColumn<QList<KeyboardLayout>>("layouts");
    QTest::addColumn<QString>("typed");
    // Left presses after typing, then Shift+Left presses that select.
    QTest::addColumn<int>("caretMoves");
    QTest::addColumn<int>("selectedBack");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");
    // How many textChanged signals the key press may cause: 1 means the text is replaced in one
    // go, with no intermediate text seen by listeners, and 0 means it is not touched.
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("indicator");

    const int pause = Qt::Key_Pause;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Pause, whole query, caret at the end")
        << UsRu << "Ghbdtn!" << 0 << 0 << pause << none << u"Привет!"_qs << 7 << QString() << 1
        << "RU";
    QTest::newRow("Ctrl+Shift+R, as Pause") << UsRu << "Ghbdtn!" << 0 << 0 << int(Qt::Key_R)
                                            << (Qt::ControlModifier | Qt::ShiftModifier)
                                            << u"Привет!"_qs << 7 << QString() << 1 << "RU";
    // Seven characters less four Left presses put the caret at 3, and it must still be there
    // afterwards. The comma turns into a letter because its key carries one in the Russian layout.
    QTest::newRow("caret inside the query stays where it was")
        << UsRu << "ghbdtn," << 4 << 0 << pause << none << u"приветб"_qs << 3 << QString() << 1
        << "RU";
    // Six Shift+Left presses from position 12 leave the caret at 6, the start of the selection.
    // The new text is selected again from start to end, so the caret is expected at 12.
    QTest::newRow("selection alone, still selected, caret at its end")
        << UsRu << "hello ghbdtn" << 0 << 6 << pause << none << u"hello привет"_qs << 12
        << u"привет"_qs << 1 << "RU";
    // Two Left presses move the caret from 10 to 8, and six with Shift select 2 to 8. Text on both
    // sides of the selection must stay as typed.
    QTest::newRow("selection in the middle") << UsRu << "a ghbdtn b" << 2 << 6 << pause << none
                                             << u"a привет b"_qs << 8 << u"привет"_qs << 1 << "RU";
    QTest::newRow("digits and signs on the same keys in both stay")
        << UsRu << "ok 1+1" << 0 << 0 << pause << none << u"щл 1+1"_qs << 6 << QString() << 1
        << "RU";
    // Positions count UTF-16 code units: six letters, a space and an emoji of two units give a
    // caret at 9.
    QTest::newRow("characters with no key in the layout stay")
        << UsRu << u"straße 👍"_qs << 0 << 0 << pause << none << u"ыекфßу 👍"_qs << 9 << QString()
        << 1 << "RU";
    QTest::newRow("empty query: only the layout switches")
        << UsRu << "" << 0 << 0 << pause << none << "" << 0 << QString() << 0 << "RU";
    QTest::newRow("one layout: nothing happens")
        << QList<KeyboardLayout>{layoutNamed("us")} << "ghbdtn" << 0 << 0 << pause << none
        << "ghbdtn" << 6 << QString() << 0 << "EN";
    QTest::newRow("Shift+Pause is no re-type key")
        << UsRu << "ghbdtn" << 0 << 0 << pause << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << "ghbdtn" << 6 << QString() << 0 << "EN";
    QTest::newRow("Ctrl+R is no re-type key")
        << UsRu << "ghbdtn" << 0 << 0 << int(Qt::Key_R)
        << Qt::KeyboardModifiers(Qt::ControlModifier) << "ghbdtn" << 6 << QString() << 0 << "EN";
}

// Brings the box to the row's caret and selection with real key presses, sends the key once, then
// compares everything the user could see change.
void TestRetypeQuery::retypeKeyTypesTheQueryAgainInTheNextLayout()
{
    QFETCH(QList<KeyboardLayout>, layouts);
    QFETCH(QString, typed);
    QFETCH(int, caretMoves);
    QFETCH(int, selectedBack);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    QFETCH(QString, selected);
    QFETCH(int, changes);
    QFETCH(QString, indicator);

    FormFixture window;
    window.services.layouts = layouts;
    window.startHidden();
    // The starting point every row relies on: an indicator still at EN after the key means that no
    // switch took place.
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("EN"));
    window.type(typed);
    for (int i = 0; i < caretMoves; ++i)
        window.pressKey(Qt::Key_Left);
    for (int i = 0; i < selectedBack; ++i)
        window.pressKey(Qt::Key_Left, Qt::ShiftModifier);

    // Set up only after the typing, whose own textChanged signals would otherwise be counted too.
    QSignalSpy textChanges(window.queryBox(), &QLineEdit::textChanged);
    QTest::keyClick(window.queryBox(), Qt::Key(key), modifiers);

    QCOMPARE(window.query(), expected);
    QCOMPARE(window.queryBox()->cursorPosition(), caret);
    QCOMPARE(window.queryBox()->selectedText(), selected);
    QCOMPARE(textChanges.size(), changes);
    // The signal's argument is read only when one was recorded, as at(0) on an empty list is out
    // of range.
    if (changes == 1)
        QCOMPARE(textChanges.at(0).at(0).toString(), expected);
    QCOMPARE(window.layoutIndicator()->caption(), indicator);
    // With one press per row, a row that ends on EN never left it, so no lock is expected; a row
    // that ends on RU must have locked a layout exactly once.
    QCOMPARE(window.services.layoutLocks, indicator == QLatin1String("EN") ? 0 : 1);
}

void TestRetypeQuery::pressedAgainItGoesOnToTheNextLayout_data()
{
    QTest::addColumn<QList<KeyboardLayout>>("layouts");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("afterEachPress");
    QTest::addColumn<QStringList>("indicatorAfterEachPress");

    QTest::newRow("two layouts: back and forth")
        << UsRu << "Ghbdtn" << QStringList{u"Привет"_qs, u"Ghbdtn"_qs, u"Привет"_qs}
        << QStringList{"RU", "EN", "RU"};
    // Each press starts from the result of the one before. The key that gives Z in "us" gives Я in
    // "ru" and Y in "de", so "Zes" becomes "Яуы", then "Yes", and the third press wraps round to
    // "Zes".
    QTest::newRow("three layouts: round the three")
        << UsRuDe << "Zes" << QStringList{u"Яуы"_qs, u"Yes"_qs, u"Zes"_qs}
        << QStringList{"RU", "DE", "EN"};
}

// The query is typed once and never reset between presses, so an error in one conversion carries
// into the next. Texts and indicators are collected first and compared as whole lists.
void TestRetypeQuery::pressedAgainItGoesOnToTheNextLayout()
{
    QFETCH(QList<KeyboardLayout>, layouts);
    QFETCH(QString, typed);
    QFETCH(QStringList, afterEachPress);
    QFETCH(QStringList, indicatorAfterEachPress);

    FormFixture window;
    window.services.layouts = layouts;
    window.startHidden();
    window.type(typed);
    QStringList texts;
    QStringList indicators;
    for (qsizetype i = 0; i < afterEachPress.size(); ++i) {
        window.pressKey(Qt::Key_Pause);
        texts.append(window.query());
        indicators.append(window.layoutIndicator()->caption());
    }
    QCOMPARE(texts, afterEachPress);
    QCOMPARE(indicators, indicatorAfterEachPress);
}

// Old Hungarian letters lie outside the Basic Multilingual Plane: each "a" becomes two
// code units, so the query grows. One that would outgrow the box is left as it was, as a
// paste would be, and nothing of the layout changes.
void TestRetypeQuery::retypedQueryLongerThanTheBoxHoldsIsRefusedWhole_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("retyped");
    // 2 * 16383 + 1 is 32767, exactly the limit. One letter more gives 32769, and 30000 letters
    // give 60001. Before the key press all three texts fit the box, so only the conversion can go
    // over.
    QTest::newRow("fits exactly") << 16383 << true;
    QTest::newRow("one letter too many") << 16384 << false;
    QTest::newRow("far too long") << 30000 << false;
}

void TestRetypeQuery::retypedQueryLongerThanTheBoxHoldsIsRefusedWhole()
{
    QFETCH(int, letters);
    QFETCH(bool, retyped);

    FormFixture window;
    window.services.layouts = {layoutNamed("us"), {QStringLiteral("hu"), QStringLiteral("oldhun")}};
    window.startHidden();
    // The space stays a space: the box would hold 2 * letters + 1 code units.
    const QString typed = QString(letters, u'a') + u' ';
    // Set in one call rather than typed, as the text runs to tens of thousands of characters.
    window.queryBox()->setText(typed);
    window.pressKey(Qt::Key_Pause);

    if (retyped) {
        QCOMPARE(window.query().size(), 2 * letters + 1);
        // The first two code units are the surrogate pair of a single letter, which shows that the
        // pair arrived whole and in order.
        QCOMPARE(window.query().left(2), QString::fromUcs4(U"\U00010CC0"));
        QVERIFY(window.services.messages.isEmpty());
        QCOMPARE(window.services.layoutLocks, 1);
        return;
    }
    // A refusal leaves the text uncut and the layout unlocked, and gives one message that names
    // the length the new text would have had, such as 32769 for 16384 letters.
    QCOMPARE(window.query(), typed);
    QCOMPARE(window.services.layoutLocks, 0);
    QCOMPARE(window.services.messages.size(), 1);
    QCOMPARE(window.services.messages.first().text,
             QStringLiteral("The query was not typed again: it would have %1 characters, and a "
                            "query holds at most 32767.")
                 .arg(2 * letters + 1));
}

// Follows a re-typed query through the suggestions, the go button, the search and the history.
void TestRetypeQuery::retypedQueryIsSearchedAndKeptInTheHistory()
{
    FormFixture window;
    window.services.layouts = UsRu;
    window.writeEngineList({ExampleEngine});
    // One entry starts with the text as typed, the other with the text as re-typed, so the
    // suggestions reveal which of the two they were made from.
    window.writeHistory({QStringLiteral("ghbdtn vbh"), u"привет мир"_qs});
    window.startHidden();

    window.type(QStringLiteral("ghbdtn"));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("ghbdtn vbh")});
    window.pressKey(Qt::Key_Pause);
    // The change handling ran for the new text: the go button and the suggestions.
    QCOMPARE(window.goButton()->address(),
             QStringLiteral("https://example.com/search?q=%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82"));
    QCOMPARE(window.suggestions(), QStringList{u"привет мир"_qs});

    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened,
             QStringList{QStringLiteral(
                 "https://example.com/search?q=%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82")});
    QCOMPARE(window.history().first(), u"привет"_qs);
    // Only whole entries are compared, so the loaded "ghbdtn vbh" does not count as a match.
    QVERIFY(!window.history().contains(QStringLiteral("ghbdtn")));
}

// One Ctrl+Z must restore the whole query. QLineEdit::setText clears the undo history, so a
// re-type that went through it would fail here.
void TestRetypeQuery::undoBringsBackWhatWasTyped()
{
    FormFixture window;
    window.services.layouts = UsRu;
    window.startHidden();
    window.type(QStringLiteral("Ghbdtn"));
    window.pressKey(Qt::Key_Pause);
    QCOMPARE(window.query(), u"Привет"_qs);

    window.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.query(), QStringLiteral("Ghbdtn"));
}

void TestRetypeQuery::screenReadersHearTheNewTextAndLayout()
{
    FormFixture window;
    window.services.layouts = UsRu;
    window.startHidden();
    window.type(QStringLiteral("Ghbdtn"));
    window.pressKey(Qt::Key_Pause);

    // What a screen reader reads of the two: the box's value, the indicator's name. (The
    // toolkit tells a running one of each change; the offscreen platform runs none.)
    QAccessibleInterface *query = QAccessible::queryAccessibleInterface(window.queryBox());
    // Qt may return no interface for an object, so the pointer is checked before use. Qt keeps
    // ownership of it, and the test must not delete it.
    QVERIFY(query);
    QCOMPARE(query->text(QAccessible::Value), u"Привет"_qs);
    QAccessibleInterface *indicator =
        QAccessible::queryAccessibleInterface(window.layoutIndicator());
    QVERIFY(indicator);
    QCOMPARE(indicator->text(QAccessible::Name), QStringLiteral("Keyboard layout: RU"));
}

// Supplies main(), which creates the application object before any test builds a window. The moc
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRetypeQuery)
#include "tst_retypequery.moc"
