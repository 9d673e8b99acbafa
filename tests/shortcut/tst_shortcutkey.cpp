// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcut/shortcutkey.h"
#include "shortcut/shortcutplace.h"

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace Tarvolin;

using OptionalKey = std::optional<QKeyCombination>;

// Checks how the text of a shortcut becomes a key and back, which place a desktop's name leads to,
// and how a program path is written as a command. The tests come in pairs under Qt Test: the
// function ending in _data fills a table of named rows, and its partner runs once per row and
// fetches the columns by name and type. A key is followed through its setting text, display name,
// GTK accelerator and X keysym. An empty OptionalKey is the expected answer for a text that must
// be refused.
class TestShortcutKey final : public QObject
{
    Q_OBJECT

private slots:
    void settingTextGivesAKeyOnlyForAShortcut_data();
    void settingTextGivesAKeyOnlyForAShortcut();
    void namesInEveryForm_data();
    void namesInEveryForm();
    void gtkAcceleratorsAsDesktopsWriteThem_data();
    void gtkAcceleratorsAsDesktopsWriteThem();
    void placeFollowsTheCurrentDesktop_data();
    void placeFollowsTheCurrentDesktop();
    void commandIsQuotedOnlyWhenItMustBe_data();
    void commandIsQuotedOnlyWhenItMustBe();
};

void TestShortcutKey::settingTextGivesAKeyOnlyForAShortcut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalKey>("key");

    const OptionalKey none;
    QTest::newRow("default") << "Meta+J" << OptionalKey(DefaultShortcut);
    // Spaces around the text and the case of its letters must not matter: "  meta+j " has to give
    // the same key as "Meta+J".
    QTest::newRow("letter case, spaces") << "  meta+j " << OptionalKey(DefaultShortcut);
    QTest::newRow("ctrl alt") << "Ctrl+Alt+Space"
                              << OptionalKey(QKeyCombination(Qt::ControlModifier | Qt::AltModifier,
                                                             Qt::Key_Space));
    // Function and media keys are accepted with no modifier, unlike the letter, space and arrow
    // rows further down.
    QTest::newRow("function key alone") << "F9" << OptionalKey(QKeyCombination(Qt::Key_F9));
    QTest::newRow("media key alone") << "Search" << OptionalKey(QKeyCombination(Qt::Key_Search));
    QTest::newRow("shift with super")
        << "Meta+Shift+K"
        << OptionalKey(QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_K));
    // Keys that would take what the user types in every program.
    QTest::newRow("letter alone") << "J" << none;
    QTest::newRow("shift and letter") << "Shift+J" << none;
    QTest::newRow("space alone") << "Space" << none;
    QTest::newRow("arrow alone") << "Left" << none;
    QTest::newRow("empty") << "" << none;
    // Key sequence text can list several keys with commas. The whole text is refused here, rather
    // than its first key being taken.
    QTest::newRow("two keys") << "Meta+J, Meta+K" << none;
    QTest::newRow("not a key") << "Meta+Banana" << none;
    QTest::newRow("modifier alone") << "Meta" << none;
    // The text is well formed and has a modifier, so the missing X name alone must be enough to
    // refuse it.
    QTest::newRow("key without an X name") << "Meta+Launch (5)" << none;
    // Keys that this window, or any program, gives a meaning of its own.
    QTest::newRow("alt and digit: an engine button") << "Alt+1" << none;
    QTest::newRow("alt and letter") << "Alt+E" << none;
    QTest::newRow("ctrl and letter") << "Ctrl+V" << none;
    QTest::newRow("ctrl shift letter") << "Ctrl+Shift+R" << none;
    QTest::newRow("ctrl and equals: zoom") << "Ctrl+=" << none;
    QTest::newRow("alt shift letter") << "Alt+Shift+K" << none;
    // Ctrl and Alt together make a letter acceptable, although the rows above refuse a letter with
    // either of them alone or with Shift added.
    QTest::newRow("ctrl alt letter")
        << "Ctrl+Alt+T"
        << OptionalKey(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_T));
    // Alt alone is refused with a digit or a letter but is enough for a function key, so the rule
    // depends on the kind of key and not just on the modifiers.
    QTest::newRow("alt and function key")
        << "Alt+F12" << OptionalKey(QKeyCombination(Qt::AltModifier, Qt::Key_F12));
}

void TestShortcutKey::settingTextGivesAKeyOnlyForAShortcut()
{
    QFETCH(QString, text);
    QFETCH(OptionalKey, key);

    // Comparing the optionals covers both mistakes: a key where none is expected, and a key other
    // than the expected one.
    QCOMPARE(parseShortcut(text), key);
}

void TestShortcutKey::namesInEveryForm_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("accelerator");
    // The values below are cast with uint() because Qt Test requires a value's type to be exactly
    // that of its column.
    QTest::addColumn<uint>("keysym");

    // Qt has one code for the letter key, Key_J, while the accelerator and the keysym must use the
    // lower-case j. Meta is called Super in the display name and the accelerator.
    QTest::newRow("default") << DefaultShortcut << "Meta+J"
                             << "Super+J"
                             << "<Super>j" << uint(XKB_KEY_j);
    // Pins the order of the modifiers, which differs between the forms: Meta comes first in the
    // setting, Super last in the accelerator. The keysym stays that of the plain 5, not of the
    // character that Shift would type.
    QTest::newRow("every modifier") << QKeyCombination(Qt::ControlModifier | Qt::AltModifier |
                                                           Qt::ShiftModifier | Qt::MetaModifier,
                                                       Qt::Key_5)
                                    << "Meta+Ctrl+Alt+Shift+5"
                                    << "Super+Ctrl+Alt+Shift+5"
                                    << "<Control><Alt><Shift><Super>5" << uint(XKB_KEY_5);
    QTest::newRow("function key") << QKeyCombination(Qt::AltModifier, Qt::Key_F12) << "Alt+F12"
                                  << "Alt+F12"
                                  << "<Alt>F12" << uint(XKB_KEY_F12);
    QTest::newRow("named key") << QKeyCombination(Qt::MetaModifier, Qt::Key_PageDown)
                               << "Meta+PgDown"
                               << "Super+PgDown"
                               << "<Super>Page_Down" << uint(XKB_KEY_Page_Down);
    // Without modifiers, the setting and the display name are the same, but the accelerator is the
    // X name of the key, XF86AudioPlay.
    QTest::newRow("media key") << QKeyCombination(Qt::Key_MediaPlay) << "Media Play"
                               << "Media Play"
                               << "XF86AudioPlay" << uint(XKB_KEY_XF86AudioPlay);
}

void TestShortcutKey::namesInEveryForm()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, setting);
    QFETCH(QString, display);
    QFETCH(QString, accelerator);
    QFETCH(uint, keysym);

    QCOMPARE(shortcutText(key), setting);
    // The setting and the accelerator must both lead back to the same key, otherwise a stored
    // shortcut would change when it is read again. The display name is checked in one direction
    // only.
    QCOMPARE(parseShortcut(setting), OptionalKey(key));
    QCOMPARE(shortcutDisplayName(key), display);
    QCOMPARE(gtkAccelerator(key), accelerator);
    QCOMPARE(parseGtkAccelerator(accelerator), OptionalKey(key));
    QCOMPARE(shortcutKeysym(key), std::optional<std::uint32_t>(keysym));
}

void TestShortcutKey::gtkAcceleratorsAsDesktopsWriteThem_data()
{
    QTest::addColumn<QString>("accelerator");
    QTest::addColumn<OptionalKey>("key");

    const OptionalKey none;
    const OptionalKey superJ(DefaultShortcut);
    QTest::newRow("gnome") << "<Super>j" << superJ;
    // The upper-case J stands for the same key as j and must not add Shift.
    QTest::newRow("upper-case letter") << "<Super>J" << superJ;
    // The reader accepts more spellings than namesInEveryForm expects from the writer: Mod4 counts
    // as Super and, in the next row, Primary as Control.
    QTest::newRow("mod4") << "<Mod4>j" << superJ;
    QTest::newRow("xfce primary") << "<Primary><Alt>t"
                                  << OptionalKey(QKeyCombination(
                                         Qt::ControlModifier | Qt::AltModifier, Qt::Key_T));
    QTest::newRow("modifier names in any case")
        << "<control><ALT>Delete"
        << OptionalKey(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Delete));
    QTest::newRow("empty") << "" << none;
    // One unknown modifier refuses the whole accelerator. Skipping it would leave a bare j, which
    // would take a letter the user types.
    QTest::newRow("unknown modifier") << "<Hyper>j" << none;
    QTest::newRow("unclosed") << "<Super j" << none;
    QTest::newRow("unknown key") << "<Super>Banana" << none;
    QTest::newRow("modifier alone") << "<Super>" << none;
}

void TestShortcutKey::gtkAcceleratorsAsDesktopsWriteThem()
{
    QFETCH(QString, accelerator);
    QFETCH(OptionalKey, key);

    QCOMPARE(parseGtkAccelerator(accelerator), key);
}

void TestShortcutKey::placeFollowsTheCurrentDesktop_data()
{
    // The text is a list of names with colons between them, the form of XDG_CURRENT_DESKTOP.
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<ShortcutPlace>("place");

    QTest::newRow("gnome") << "GNOME" << ShortcutPlace::Gnome;
    // "ubuntu" decides nothing, so the next name, GNOME, gives the place.
    QTest::newRow("ubuntu") << "ubuntu:GNOME" << ShortcutPlace::Gnome;
    QTest::newRow("gnome flashback") << "GNOME-Flashback:GNOME" << ShortcutPlace::Gnome;
    QTest::newRow("budgie") << "Budgie:GNOME" << ShortcutPlace::Gnome;
    QTest::newRow("cinnamon") << "X-Cinnamon" << ShortcutPlace::Cinnamon;
    QTest::newRow("mate") << "MATE" << ShortcutPlace::Mate;
    QTest::newRow("xfce") << "XFCE" << ShortcutPlace::Xfce;
    QTest::newRow("letter case") << "xfce" << ShortcutPlace::Xfce;
    QTest::newRow("plasma") << "KDE" << ShortcutPlace::Plasma;
    // The order in the list counts: Unknown is passed over and MATE wins, since it stands before
    // GNOME.
    QTest::newRow("first known wins") << "Unknown:MATE:GNOME" << ShortcutPlace::Mate;
    QTest::newRow("openbox") << "Openbox" << ShortcutPlace::OwnGrab;
    QTest::newRow("none") << "" << ShortcutPlace::OwnGrab;
    QTest::newRow("only separators") << "::" << ShortcutPlace::OwnGrab;
    // Names are compared whole, so a known name inside a longer one does not match.
    QTest::newRow("name inside another") << "NOTGNOME" << ShortcutPlace::OwnGrab;
}

void TestShortcutKey::placeFollowsTheCurrentDesktop()
{
    QFETCH(QString, currentDesktop);
    QFETCH(ShortcutPlace, place);

    QCOMPARE(shortcutPlaceFor(currentDesktop), place);
    // Checks both directions: OwnGrab must have no settings text, and each other place in the
    // table must have one.
    QCOMPARE(shortcutPlaceSettings(place).isEmpty(), place == ShortcutPlace::OwnGrab);
}

void TestShortcutKey::commandIsQuotedOnlyWhenItMustBe_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("command");

    QTest::newRow("package") << "/usr/bin/tarvolin"
                             << "/usr/bin/tarvolin";
    QTest::newRow("space") << "/home/a b/tarvolin"
                           << "'/home/a b/tarvolin'";
    // A single quote cannot stand inside single quotes in a shell. The quoted part is closed after
    // "it", an escaped quote follows, and a new quoted part starts with "s". The doubled backslash
    // in the literal is one character.
    QTest::newRow("quote") << "/home/it's/tarvolin"
                           << "'/home/it'\\''s/tarvolin'";
    // Inside single quotes the shell leaves $x as it is instead of replacing it with a variable's
    // value.
    QTest::newRow("dollar") << "/home/$x/tarvolin"
                            << "'/home/$x/tarvolin'";
}

void TestShortcutKey::commandIsQuotedOnlyWhenItMustBe()
{
    QFETCH(QString, path);
    QFETCH(QString, command);

    QCOMPARE(shortcutCommand(path), command);
}

// Runs the tests without an application object. The moc file has to be included below because the
// class with Q_OBJECT is declared in a source file and not in a header.
QTEST_APPLESS_MAIN(TestShortcutKey)
#include "tst_shortcutkey.moc"
