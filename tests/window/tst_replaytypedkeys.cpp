// SPDX-License-Identifier: GPL-3.0-or-later
// The keys typed while the program started, handed to the window afterwards: typed into
// the query box as if typed there, editing keys and the query box's own keys (Enter, Esc,
// the arrows) included.
#include "common/formfixture.h"
#include "keyboard/typedkey.h"

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace Tarvolin;

Q_DECLARE_METATYPE(Tarvolin::TypedKey)

namespace {

const QString ExamplePrefix = QStringLiteral("https://example.com/search?q=");

// X modifier bits.
constexpr quint32 Shift = 1u << 0;
constexpr quint32 Control = 1u << 2;

// A key pressed and released with the modifiers in state held.
QList<TypedKey> stroke(quint32 keysym, quint32 state = 0)
{
    return {typedKeyFromKeysym(keysym, state, true), typedKeyFromKeysym(keysym, state, false)};
}

QList<TypedKey> strokes(const QList<quint32> &keysyms)
{
    QList<TypedKey> keys;
    for (const quint32 keysym : keysyms)
        keys += stroke(keysym);
    return keys;
}

// The modifier key goes down, the key is struck with its bit in the state, the modifier
// comes up: the order the X server reports.
QList<TypedKey> chord(quint32 modifierKeysym, quint32 modifierBit, quint32 keysym)
{
    return QList<TypedKey>{typedKeyFromKeysym(modifierKeysym, 0, true)} +
           stroke(keysym, modifierBit) +
           QList<TypedKey>{typedKeyFromKeysym(modifierKeysym, modifierBit, false)};
}

} // namespace

class TestReplayTypedKeys final : public QObject
{
    Q_OBJECT

private slots:
    void replayedKeysTypeIntoTheQueryBox_data();
    void replayedKeysTypeIntoTheQueryBox();
    void replayedKeysComeBeforeKeysTypedLater();

    void replayedKeysComposeAsLiveOnes_data();
    void replayedKeysComposeAsLiveOnes();
    void replayedKeysGoNowhereAfterAFailedStartUp_data();
    void replayedKeysGoNowhereAfterAFailedStartUp();
    void keysTypedDuringASummonsStartANewQuery_data();
    void keysTypedDuringASummonsStartANewQuery();
};

void TestReplayTypedKeys::replayedKeysTypeIntoTheQueryBox_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QList<TypedKey>>("keys");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("opened");

    const QStringList none;
    QTest::newRow("letters and a space")
        << none << strokes({XKB_KEY_a, XKB_KEY_b, XKB_KEY_space, XKB_KEY_c}) << "ab c" << none;
    QTest::newRow("shift held for one letter")
        << none << chord(XKB_KEY_Shift_L, Shift, XKB_KEY_A) + stroke(XKB_KEY_b) << "Ab" << none;
    QTest::newRow("backspace takes the last letter")
        << none << strokes({XKB_KEY_a, XKB_KEY_b, XKB_KEY_c, XKB_KEY_BackSpace}) << "ab" << none;
    QTest::newRow("control a then a letter replaces the query")
        << none
        << strokes({XKB_KEY_a, XKB_KEY_b}) + chord(XKB_KEY_Control_L, Control, XKB_KEY_a) +
               stroke(XKB_KEY_x)
        << "x" << none;
    QTest::newRow("a layout of another script")
        << none << strokes({XKB_KEY_Cyrillic_a, XKB_KEY_Cyrillic_be}) << "\u0430\u0431" << none;
    QTest::newRow("keypad digits") << none << strokes({XKB_KEY_KP_1, XKB_KEY_KP_2}) << "12" << none;
    QTest::newRow("enter searches the query")
        << none << strokes({XKB_KEY_a, XKB_KEY_b, XKB_KEY_Return}) << "ab"
        << QStringList{ExamplePrefix + "ab"};
    QTest::newRow("keypad enter searches too") << none << strokes({XKB_KEY_a, XKB_KEY_KP_Enter})
                                               << "a" << QStringList{ExamplePrefix + "a"};
    QTest::newRow("escape clears the query")
        << none << strokes({XKB_KEY_a, XKB_KEY_b, XKB_KEY_Escape}) << "" << none;
    QTest::newRow("a second query after a search and escape")
        << none
        << strokes(
               {XKB_KEY_a, XKB_KEY_Return, XKB_KEY_Escape, XKB_KEY_b, XKB_KEY_c, XKB_KEY_Return})
        << "bc" << QStringList{ExamplePrefix + "a", ExamplePrefix + "bc"};
    QTest::newRow("down takes the first suggestion of the loaded history")
        << QStringList{"grape", "apple pie", "pineapple"}
        << strokes({XKB_KEY_a, XKB_KEY_p, XKB_KEY_p, XKB_KEY_Down}) << "apple pie" << none;
    QTest::newRow("up takes the last suggestion")
        << QStringList{"grape", "apple pie", "pineapple"}
        << strokes({XKB_KEY_a, XKB_KEY_p, XKB_KEY_p, XKB_KEY_Up}) << "pineapple" << none;
    QTest::newRow("releases alone type nothing")
        << none
        << QList<TypedKey>{typedKeyFromKeysym(XKB_KEY_a, 0, false),
                           typedKeyFromKeysym(XKB_KEY_Return, 0, false)}
        << "" << none;
}

// The keys come after a start-up that loaded the history and gave the query box the focus,
// as in a real start.
void TestReplayTypedKeys::replayedKeysTypeIntoTheQueryBox()
{
    QFETCH(QStringList, history);
    QFETCH(QList<TypedKey>, keys);
    QFETCH(QString, query);
    QFETCH(QStringList, opened);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    if (!history.isEmpty())
        window.writeHistory(history);
    QVERIFY(window.start(Shown::Active));
    QVERIFY(window.queryBox()->hasFocus());

    window.form->replayTypedKeys(keys);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.services.opened, opened);
}

void TestReplayTypedKeys::replayedKeysComeBeforeKeysTypedLater()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));

    window.form->replayTypedKeys(strokes({XKB_KEY_a, XKB_KEY_b}));
    window.type(QStringLiteral("cd"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{ExamplePrefix + "abcd"});
    QCOMPARE(window.history(), QStringList{"abcd"});
}

// Dead keys and Compose sequences give the query box the characters they give when typed
// into it, through the compose table of the locale as the toolkit's input method reads it.
void TestReplayTypedKeys::replayedKeysComposeAsLiveOnes_data()
{
    QTest::addColumn<QList<TypedKey>>("keys");
    QTest::addColumn<QString>("query");

    QTest::newRow("dead acute, then e")
        << strokes({XKB_KEY_dead_acute, XKB_KEY_e, XKB_KEY_x}) << "\u00e9x";
    QTest::newRow("dead acute, then shifted E")
        << stroke(XKB_KEY_dead_acute) + chord(XKB_KEY_Shift_L, Shift, XKB_KEY_E) << "\u00c9";
    QTest::newRow("dead diaeresis, then u")
        << strokes({XKB_KEY_dead_diaeresis, XKB_KEY_u}) << "\u00fc";
    QTest::newRow("dead acute, then space is the accent itself")
        << strokes({XKB_KEY_dead_acute, XKB_KEY_space}) << "'";
    QTest::newRow("compose, apostrophe, e")
        << strokes({XKB_KEY_Multi_key, XKB_KEY_apostrophe, XKB_KEY_e}) << "\u00e9";
    QTest::newRow("compose, o, c")
        << strokes({XKB_KEY_a, XKB_KEY_Multi_key, XKB_KEY_o, XKB_KEY_c}) << "a\u00a9";
    QTest::newRow("a sequence the table lacks types nothing, as live")
        << strokes({XKB_KEY_dead_acute, XKB_KEY_q, XKB_KEY_b}) << "b";
    QTest::newRow("a sequence cut off at the end types nothing")
        << strokes({XKB_KEY_a, XKB_KEY_dead_grave}) << "a";
}

void TestReplayTypedKeys::replayedKeysComposeAsLiveOnes()
{
    QFETCH(QList<TypedKey>, keys);
    QFETCH(QString, query);

    // The toolkit's input method reads the compose table of this locale.
    qputenv("LC_ALL", "C.UTF-8");
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));

    window.form->replayTypedKeys(keys);
    QCOMPARE(window.query(), query);
}

// A start-up that stopped at a colour that is no colour gives no control the keyboard:
// keys typed while it ran, and keys a later start held, type nothing, whether the window
// is active by then or not on the screen yet (no control of the application has the focus).
void TestReplayTypedKeys::replayedKeysGoNowhereAfterAFailedStartUp_data()
{
    QTest::addColumn<bool>("shown");

    QTest::newRow("window active") << true;
    QTest::newRow("window not on the screen yet") << false;
}

void TestReplayTypedKeys::replayedKeysGoNowhereAfterAFailedStartUp()
{
    QFETCH(bool, shown);

    FormFixture window;
    window.writeSettings({QStringLiteral("Color1=#FFFFFF")});
    window.writeEngineList({ExampleEngine});
    if (shown)
        QVERIFY(window.start(Shown::Active));
    else
        window.startHidden();

    window.form->replayTypedKeys(strokes({XKB_KEY_a, XKB_KEY_b, XKB_KEY_Return}));
    QCOMPARE(window.query(), QString());
    QCOMPARE(window.services.opened, QStringList());
    QCOMPARE(window.history(), QStringList());
}

// A later start summons the window that holds the last query, then hands on the keys
// typed meanwhile: they go to the query selected whole, as if typed after a click past
// its end.
void TestReplayTypedKeys::keysTypedDuringASummonsStartANewQuery_data()
{
    QTest::addColumn<QList<TypedKey>>("keys");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("minimised");

    const QStringList none;
    QTest::newRow("letters replace the query")
        << strokes({XKB_KEY_a, XKB_KEY_b}) << "ab" << none << false;
    QTest::newRow("letters and enter search the new query")
        << strokes({XKB_KEY_c, XKB_KEY_d, XKB_KEY_Return}) << "cd"
        << QStringList{ExamplePrefix + "cd"} << false;
    QTest::newRow("end keeps the query")
        << strokes({XKB_KEY_End, XKB_KEY_space, XKB_KEY_x}) << "weather x" << none << false;
    QTest::newRow("right arrow keeps the query")
        << strokes({XKB_KEY_Right, XKB_KEY_x}) << "weatherx" << none << false;
    QTest::newRow("enter searches the query again")
        << strokes({XKB_KEY_Return}) << "weather" << QStringList{ExamplePrefix + "weather"}
        << false;
    QTest::newRow("escape clears the query") << strokes({XKB_KEY_Escape}) << "" << none << false;
    QTest::newRow("a second escape dismisses the window")
        << strokes({XKB_KEY_Escape, XKB_KEY_Escape}) << "" << none << true;
}

void TestReplayTypedKeys::keysTypedDuringASummonsStartANewQuery()
{
    QFETCH(QList<TypedKey>, keys);
    QFETCH(QString, query);
    QFETCH(QStringList, opened);
    QFETCH(bool, minimised);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("weather"));
    window.queryBox()->setCursorPosition(3);
    window.form->showMinimized();
    QTRY_VERIFY(window.form->isMinimized());

    window.form->comeForward(QByteArray());
    QVERIFY(!window.form->isMinimized());
    window.form->replayTypedKeys(keys);
    QCOMPARE(window.query(), query);
    QCOMPARE(window.services.opened, opened);
    QCOMPARE(window.form->isMinimized(), minimised);
}

QTEST_MAIN(TestReplayTypedKeys)
#include "tst_replaytypedkeys.moc"
