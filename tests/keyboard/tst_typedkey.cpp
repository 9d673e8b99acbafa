// SPDX-License-Identifier: GPL-3.0-or-later
// A key typed while the program started comes as an X keysym with the X modifier state:
// it becomes the key event the toolkit would have reported for it.
#include "keyboard/typedkey.h"

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace Tarvolin;

namespace {

// X modifier bits.
constexpr quint32 Shift = 1u << 0;
constexpr quint32 Control = 1u << 2;
// The rows below expect this bit to be reported as Alt and Mod4 as Meta.
constexpr quint32 Mod1 = 1u << 3;
constexpr quint32 Mod4 = 1u << 6;
// XKB stores the group number in bits 13 and 14 of the state, so this bit alone means group 1, the
// second one counted from 0.
constexpr quint32 SecondGroup = 1u << 13;

} // namespace

class TestTypedKey final : public QObject
{
    Q_OBJECT

private slots:
    void keysymBecomesTheToolkitsKeyEvent_data();
    void keysymBecomesTheToolkitsKeyEvent();
    void releaseCarriesTheSameKey();
};

void TestTypedKey::keysymBecomesTheToolkitsKeyEvent_data()
{
    // The value types must match the columns exactly, hence the quint32 and int casts in the rows.
    // The key is an int because some expected keys are bare code points with no Qt::Key name.
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<quint32>("state");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");

    const Qt::KeyboardModifiers none;
    QTest::newRow("letter") << quint32(XKB_KEY_a) << 0u << int(Qt::Key_A) << none << "a";
    // Both cases of a letter share one key code; only the modifiers and the text tell them apart.
    QTest::newRow("shifted letter") << quint32(XKB_KEY_A) << Shift << int(Qt::Key_A)
                                    << Qt::KeyboardModifiers(Qt::ShiftModifier) << "A";
    QTest::newRow("shifted digit is its sign")
        << quint32(XKB_KEY_exclam) << Shift << int(Qt::Key_Exclam)
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << "!";
    QTest::newRow("alt and a digit") << quint32(XKB_KEY_2) << Mod1 << int(Qt::Key_2)
                                     << Qt::KeyboardModifiers(Qt::AltModifier) << "2";
    // The text is the letter's low five bits, 0x61 & 0x1f = 0x01, while the key remains A.
    QTest::newRow("control turns a letter into a control character")
        << quint32(XKB_KEY_a) << Control << int(Qt::Key_A)
        << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x01";
    QTest::newRow("super is meta") << quint32(XKB_KEY_Super_L) << Mod4 << int(Qt::Key_Super_L)
                                   << Qt::KeyboardModifiers(Qt::MetaModifier) << "";
    // The key is the upper-case code point 0x0410 although the text is the lower-case 0x0430. The
    // group bit must not show up among the modifiers.
    QTest::newRow("the group is no modifier")
        << quint32(XKB_KEY_Cyrillic_a) << SecondGroup << 0x0410 << none << "\u0430";
    QTest::newRow("Latin-1 letter")
        << quint32(XKB_KEY_adiaeresis) << 0u << int(Qt::Key_Adiaeresis) << none << "\u00e4";
    // Upper-casing ß gives the two letters SS, which cannot be one key code, so the character's
    // own code point is used.
    QTest::newRow("letter without a single upper case")
        << quint32(XKB_KEY_ssharp) << 0u << 0x00df << none << "\u00df";
    // Unicode keysyms are 0x01000000 plus the code point: 0x0101F600 stands for U+1F600. The text
    // holds it as a surrogate pair.
    QTest::newRow("character beyond 16 bits")
        << quint32(0x0101F600) << 0u << int(Qt::Key_unknown) << none << "\U0001F600";
    QTest::newRow("enter") << quint32(XKB_KEY_Return) << 0u << int(Qt::Key_Return) << none << "\r";
    // The state is 0 here, so the keypad modifier has to come from the keysym itself. The text
    // equals that of the main Return key.
    QTest::newRow("keypad enter") << quint32(XKB_KEY_KP_Enter) << 0u << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << "\r";
    QTest::newRow("keypad digit") << quint32(XKB_KEY_KP_7) << 0u << int(Qt::Key_7)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << "7";
    QTest::newRow("escape") << quint32(XKB_KEY_Escape) << 0u << int(Qt::Key_Escape) << none
                            << "\x1b";
    QTest::newRow("backspace") << quint32(XKB_KEY_BackSpace) << 0u << int(Qt::Key_Backspace) << none
                               << "\b";
    // Shift+Tab arrives as a keysym of its own, and Shift stays in the modifiers.
    QTest::newRow("shift tab") << quint32(XKB_KEY_ISO_Left_Tab) << Shift << int(Qt::Key_Backtab)
                               << Qt::KeyboardModifiers(Qt::ShiftModifier) << "";
    QTest::newRow("up") << quint32(XKB_KEY_Up) << 0u << int(Qt::Key_Up) << none << "";
    QTest::newRow("keypad down") << quint32(XKB_KEY_KP_Down) << 0u << int(Qt::Key_Down)
                                 << Qt::KeyboardModifiers(Qt::KeypadModifier) << "";
    QTest::newRow("function key") << quint32(XKB_KEY_F5) << 0u << int(Qt::Key_F5) << none << "";
    QTest::newRow("group switch has no key of its own")
        << quint32(XKB_KEY_ISO_Next_Group) << 0u << int(Qt::Key_unknown) << none << "";
    QTest::newRow("no symbol") << quint32(XKB_KEY_NoSymbol) << 0u << int(Qt::Key_unknown) << none
                               << "";
}

void TestTypedKey::keysymBecomesTheToolkitsKeyEvent()
{
    QFETCH(quint32, keysym);
    QFETCH(quint32, state);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);

    // The pressed flag and keycode 38 are the same for all rows. They must pass through untouched,
    // as must the raw keysym and state, even where a state bit such as the group yields no
    // modifier.
    const TypedKey typed = typedKeyFromKeysym(keysym, state, true, 38);
    QCOMPARE(typed.key, key);
    QCOMPARE(typed.modifiers, modifiers);
    QCOMPARE(typed.text, text);
    QVERIFY(typed.pressed);
    QCOMPARE(typed.keycode, 38u);
    QCOMPARE(typed.keysym, keysym);
    QCOMPARE(typed.state, state);
}

void TestTypedKey::releaseCarriesTheSameKey()
{
    const TypedKey press = typedKeyFromKeysym(XKB_KEY_b, Shift, true, 56);
    TypedKey release = typedKeyFromKeysym(XKB_KEY_b, Shift, false, 56);
    QVERIFY(!release.pressed);
    // Evens out the one field that is meant to differ, so the whole structs can be compared and
    // any other difference between press and release fails the test.
    release.pressed = true;
    QCOMPARE(release, press);
}

// No application object is created, so the conversion has to work without one.
QTEST_APPLESS_MAIN(TestTypedKey)
#include "tst_typedkey.moc"
