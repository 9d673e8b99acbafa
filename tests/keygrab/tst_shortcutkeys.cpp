// SPDX-License-Identifier: GPL-3.0-or-later
// Which keys held down at a start are a shortcut's: the rule that decides whether the
// start takes the keyboard, on a small keyboard map of the X server's form.
#include "keygrab/shortcutkeys.h"

#include <QList>
#include <QTest>

using namespace Tarvolin;

namespace {

// A keyboard of ten keys from keycode 10 on, two keysyms each (the plain and the shifted
// symbol), as GetKeyboardMapping reports them.
constexpr std::uint8_t FirstKeycode = 10;
constexpr std::uint32_t Keyboard[] = {
    0x0068,     0x0048, // 10: h H
    0xffe1,     0x0000, // 11: Shift_L
    0xffe3,     0x0000, // 12: Control_L
    0xffe9,     0xffe7, // 13: Alt_L Meta_L
    0xffeb,     0x0000, // 14: Super_L
    0xffbe,     0x0000, // 15: F1
    0x1008ff14, 0x0000, // 16: XF86AudioPlay
    0xfe03,     0x0000, // 17: ISO_Level3_Shift (AltGr)
    0xff0d,     0x0000, // 18: Return
    0xffe5,     0x0000, // 19: Caps_Lock
};

bool heldIsShortcut(const QList<int> &keycodes)
{
    std::uint8_t down[KeymapBytes] = {};
    for (const int keycode : keycodes)
        down[keycode / 8] |= static_cast<std::uint8_t>(1U << (keycode % 8));
    const KeyboardMapping mapping{Keyboard, std::size(Keyboard), FirstKeycode, 2};
    return isShortcutHeld(down, mapping);
}

} // namespace

class TestShortcutKeys final : public QObject
{
    Q_OBJECT

private slots:
    void keysDownAtTheStart_data()
    {
        QTest::addColumn<QList<int>>("keycodes");
        QTest::addColumn<bool>("shortcut");

        QTest::newRow("nothing down") << QList<int>{} << false;
        QTest::newRow("a letter being typed") << QList<int>{10} << false;
        QTest::newRow("Shift and a letter") << QList<int>{11, 10} << false;
        QTest::newRow("AltGr and a letter") << QList<int>{17, 10} << false;
        QTest::newRow("Return") << QList<int>{18} << false;
        QTest::newRow("Caps Lock") << QList<int>{19} << false;
        QTest::newRow("Super") << QList<int>{14} << true;
        QTest::newRow("Ctrl with a letter") << QList<int>{12, 10} << true;
        QTest::newRow("Alt with Shift") << QList<int>{13, 11} << true;
        QTest::newRow("a function key") << QList<int>{15} << true;
        QTest::newRow("a media key") << QList<int>{16} << true;
        // Keys past the map's end or before its start have no symbol.
        QTest::newRow("keycode before the map") << QList<int>{9} << false;
        QTest::newRow("keycode past the map") << QList<int>{200} << false;
    }

    void keysDownAtTheStart()
    {
        QFETCH(QList<int>, keycodes);
        QFETCH(bool, shortcut);
        QCOMPARE(heldIsShortcut(keycodes), shortcut);
    }

    void shortcutKeysyms_data()
    {
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<bool>("shortcut");

        QTest::newRow("Control_R") << 0xffe4U << true;
        QTest::newRow("Hyper_R") << 0xffeeU << true;
        QTest::newRow("Shift_R") << 0xffe2U << false;
        QTest::newRow("Shift_Lock") << 0xffe6U << false;
        QTest::newRow("F35") << 0xffe0U << true;
        QTest::newRow("Print") << 0xff61U << true;
        QTest::newRow("Pause") << 0xff13U << true;
        QTest::newRow("Menu") << 0xff67U << true;
        QTest::newRow("Escape") << 0xff1bU << false;
        QTest::newRow("Left") << 0xff51U << false;
        QTest::newRow("space") << 0x0020U << false;
        QTest::newRow("Cyrillic a") << 0x06c1U << false;
        QTest::newRow("a Unicode keysym") << 0x010020acU << false;
    }

    void shortcutKeysyms()
    {
        QFETCH(uint, keysym);
        QFETCH(bool, shortcut);
        QCOMPARE(isShortcutKeysym(keysym), shortcut);
    }
};

QTEST_APPLESS_MAIN(TestShortcutKeys)
#include "tst_shortcutkeys.moc"
