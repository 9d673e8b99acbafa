// SPDX-License-Identifier: GPL-3.0-or-later
// The desktops' own shortcut settings, for real: GSettings through dconf, on a session bus
// of the test's own, with a configuration folder of its own. A schema that is not
// installed skips its row.
#include "platform/shortcutstore.h"
#include "shortcut/shortcutkey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvolin;

// Runs the shortcut stores against real desktop settings services and checks the outcome from
// outside, with the dconf and xfconf-query tools and D-Bus calls. A private bus starts first, and
// environment variables point this process and the tools it starts at that bus and at a temporary
// folder. The tests then share the bus and its settings, so each one ends by unbinding what it
// bound. Changes are made behind the store's back by another process, and the store hears of them
// only while a QTRY macro runs the event loop.
class TestShortcutStore final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bindingIsWrittenReadBackAndRemoved_data();
    void bindingIsWrittenReadBackAndRemoved();
    void xfceKeepsTheKeyBesideItsDefaults();
    void plasmaTellsTheRunningProgramOfEachPress();

private:
    static QString dconfRead(const QString &key);
    static bool schemaInstalled(const QString &schema);

    // Declared before m_bus, and so destroyed after it: the folder holds the bus's socket and
    // outlives the process that uses it.
    QTemporaryDir m_home;
    QProcess m_bus;
};

void TestShortcutStore::initTestCase()
{
    // A skip here, before the first test, skips the whole test class, not one function.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dconf")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        QSKIP("dbus-daemon, dconf or gsettings is missing; scripts/test installs them");
    QVERIFY(m_home.isValid());
    // The variables are set before the bus starts, because the services it starts inherit its
    // environment. A later change would reach this process and its tools but not those services.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", m_home.path().toLocal8Bit());
    // Makes GSettings write where the dconf tool reads. With the memory back end a value would
    // stay inside this process and dconfRead() would find nothing.
    qputenv("GSETTINGS_BACKEND", "dconf");
    // --nofork keeps the daemon as the direct child that terminate() reaches, and
    // --print-address=1 sends its address to standard output, which is read below.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                 QStringLiteral("--address=unix:path=") + m_home.filePath(QStringLiteral("bus"))});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    // Must be set before the first use of QDBusConnection::sessionBus(), which connects once and
    // keeps that connection. The line's end is trimmed, since it is no part of the address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
}

void TestShortcutStore::cleanupTestCase()
{
    // The dconf service the bus started ends with its bus.
    m_bus.terminate();
    // Waits for the daemon to be gone before the folder that holds its socket is removed.
    m_bus.waitForFinished();
}

// Gives the value in GVariant text form, so a string comes with its quotes: a name reads as
// 'Tarvolin', quotes included. A key without a value gives an empty string, as dconf then prints
// nothing.
QString TestShortcutStore::dconfRead(const QString &key)
{
    QProcess dconf;
    dconf.start(QStringLiteral("dconf"), {QStringLiteral("read"), key});
    dconf.waitForFinished();
    return QString::fromUtf8(dconf.readAllStandardOutput()).trimmed();
}

// Asks for the relocatable schemas because a custom shortcut's schema has no fixed path; the path
// is chosen for each entry. Whole lines are compared, so a schema whose name merely begins alike
// does not count.
bool TestShortcutStore::schemaInstalled(const QString &schema)
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("list-relocatable-schemas")});
    gsettings.waitForFinished();
    return QString::fromUtf8(gsettings.readAllStandardOutput()).split(u'\n').contains(schema);
}

void TestShortcutStore::bindingIsWrittenReadBackAndRemoved_data()
{
    QTest::addColumn<ShortcutPlace>("place");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("entry"); // the entry's folder in dconf
    QTest::addColumn<QString>("commandKey");
    QTest::addColumn<QString>("list");    // the key listing the entries, or empty
    QTest::addColumn<QString>("listed");  // the entry as that list holds it
    QTest::addColumn<QString>("binding"); // the binding as dconf holds it

    const QString gnome = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/");
    // The quotes in the listed column make the search match a whole element of the list, not a
    // part of a longer path.
    QTest::newRow("gnome") << ShortcutPlace::Gnome
                           << "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding"
                           << gnome + "custom-keybindings/tarvolin/"
                           << "command" << gnome + "custom-keybindings"
                           << "'" + gnome + "custom-keybindings/tarvolin/'"
                           << "'<Super>j'";
    // Unlike Gnome, Cinnamon lists entries by name instead of path, and holds the binding as an
    // array of strings.
    QTest::newRow("cinnamon") << ShortcutPlace::Cinnamon
                              << "org.cinnamon.desktop.keybindings.custom-keybinding"
                              << "/org/cinnamon/desktop/keybindings/custom-keybindings/tarvolin/"
                              << "command"
                              << "/org/cinnamon/desktop/keybindings/custom-list"
                              << "'tarvolin'"
                              << "['<Super>j']";
    // Mate has no list of entries: the empty column turns off each list check in the test. The
    // command is stored under another key name, too.
    QTest::newRow("mate") << ShortcutPlace::Mate << "org.mate.control-center.keybinding"
                          << "/org/mate/desktop/keybindings/tarvolin/"
                          << "action"
                          << ""
                          << ""
                          << "'<Super>j'";
}

// Takes one entry through its whole life: bind, a change from outside, bind again, unbind. After
// each step the store's own answer is compared with what dconf holds, so a store that only
// remembered its last key would fail.
void TestShortcutStore::bindingIsWrittenReadBackAndRemoved()
{
    QFETCH(ShortcutPlace, place);
    QFETCH(QString, schema);
    QFETCH(QString, entry);
    QFETCH(QString, commandKey);
    QFETCH(QString, list);
    QFETCH(QString, listed);
    QFETCH(QString, binding);
    if (!schemaInstalled(schema))
        QSKIP("the desktop's schema is not installed here");

    const std::unique_ptr<ShortcutStore> store =
        makeShortcutStore(place, QStringLiteral("/usr/bin/tarvolin"));
    QVERIFY(store);
    QVERIFY(store->isAvailable());
    // Nothing is bound yet, since the configuration folder starts empty and each row uses paths of
    // its own.
    QCOMPARE(store->boundKey(), std::nullopt);

    // An entry of the user's own stays as it is.
    if (!list.isEmpty()) {
        // The seeded entry takes the form its list uses: a name for Cinnamon's custom-list, a path
        // for Gnome's.
        const QString own = list.endsWith(u"custom-list") ? QStringLiteral("['custom0']")
                                                          : QStringLiteral("['/own/']");
        QProcess::execute(QStringLiteral("dconf"), {QStringLiteral("write"), list, own});
    }

    QVERIFY(store->bind(DefaultShortcut, QStringLiteral("'/home/a b/tarvolin'")));
    QCOMPARE(dconfRead(entry + "binding"), binding);
    // The shell quotes around the path are part of the command, as it contains a space. GVariant
    // text puts a string that contains single quotes in double quotes, hence the two kinds.
    QCOMPARE(dconfRead(entry + commandKey), QStringLiteral("\"'/home/a b/tarvolin'\""));
    QCOMPARE(dconfRead(entry + "name"), QStringLiteral("'Tarvolin'"));
    if (!list.isEmpty()) {
        QVERIFY2(dconfRead(list).contains(listed), qPrintable(dconfRead(list)));
        // The user's entry must still come first, so the new one has to be added after it and not
        // replace the list.
        QVERIFY(dconfRead(list).startsWith(QStringLiteral("['custom0'")) ||
                dconfRead(list).startsWith(QStringLiteral("['/own/'")));
    }
    QCOMPARE(store->boundKey(), std::optional<QKeyCombination>(DefaultShortcut));

    // Changed in the desktop's settings: announced, and read back as the desktop wrote it.
    // A write elsewhere, announced before it, is not taken for one.
    int announced = 0;
    // The count goes up only when the event loop delivers a change, which happens inside
    // QTRY_COMPARE below.
    store->watch([&announced] { ++announced; });
    // Keeps the type the row's key has, an array or a plain string, as GSettings does not accept a
    // value of another type. <Primary> is GTK's name for Control, so the store must read this back
    // as Ctrl+Alt+K.
    const QString changed = binding.startsWith(u'[') ? QStringLiteral("['<Primary><Alt>k']")
                                                     : QStringLiteral("'<Primary><Alt>k'");
    QProcess::execute(
        QStringLiteral("dconf"),
        {QStringLiteral("write"), QStringLiteral("/org/other/key"), QStringLiteral("1")});
    QProcess::execute(QStringLiteral("dconf"),
                      {QStringLiteral("write"), entry + "binding", changed});
    QTRY_COMPARE(announced, 1);
    QCOMPARE(store->boundKey(), std::optional<QKeyCombination>(QKeyCombination(
                                    Qt::ControlModifier | Qt::AltModifier, Qt::Key_K)));
    // Binding again keeps one entry in the list.
    QVERIFY(store->bind(DefaultShortcut, QStringLiteral("/usr/bin/tarvolin")));
    // Counts instead of asking contains(), which would also accept the entry listed twice.
    if (!list.isEmpty())
        QCOMPARE(dconfRead(list).count(listed), 1);

    store->unbind();
    QCOMPARE(store->boundKey(), std::nullopt);
    // QCOMPARE takes a null and an empty string as equal, so this says that dconf has no value
    // left for the key.
    QCOMPARE(dconfRead(entry + "binding"), QString());
    if (!list.isEmpty()) {
        QVERIFY(!dconfRead(list).contains(listed));
        // Takes the seeded entry out again, as the rows share one database.
        QProcess::execute(QStringLiteral("dconf"), {QStringLiteral("reset"), list});
    }
}

// xfconfd, started by the bus on the first call, with the channel's defaults as Xfce
// installs them (two of them here).
void TestShortcutStore::xfceKeepsTheKeyBesideItsDefaults()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty())
        QSKIP("xfconf-query is missing; scripts/test installs it (Debian package xfconf)");
    // Each call is a process of its own on the shortcuts channel. Only standard output is
    // returned, so a property that does not exist reads as an empty string.
    const auto query = [](const QStringList &arguments) {
        QProcess xfconf;
        xfconf.start(QStringLiteral("xfconf-query"),
                     QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-keyboard-shortcuts")} +
                         arguments);
        xfconf.waitForFinished();
        return QString::fromUtf8(xfconf.readAllStandardOutput()).trimmed();
    };
    // -n creates the property, -t gives its type and -s its value. The next call puts an option
    // below this shortcut, and the third takes Super+E for another command.
    query({"-p", "/commands/default/<Alt>F2", "-n", "-t", "string", "-s", "xfce4-appfinder"});
    query({"-p", "/commands/default/<Alt>F2/startup-notify", "-n", "-t", "bool", "-s", "true"});
    query({"-p", "/commands/default/<Super>e", "-n", "-t", "string", "-s", "thunar"});

    const QString command = QStringLiteral("'/home/a b/tarvolin'");
    const std::unique_ptr<ShortcutStore> store = makeShortcutStore(ShortcutPlace::Xfce, command);
    QVERIFY(store->isAvailable());
    // The defaults exist by now, but none of them runs this program's command, so no key counts as
    // its own.
    QCOMPARE(store->boundKey(), std::nullopt);

    QVERIFY(store->bind(DefaultShortcut, command));
    QCOMPARE(query({"-p", "/commands/custom/<Super>j"}), command);
    // The defaults came along, so that Xfce, which then reads the custom branch only,
    // keeps them.
    QCOMPARE(query({"-p", "/commands/custom/override"}), QStringLiteral("true"));
    QCOMPARE(query({"-p", "/commands/custom/<Alt>F2"}), QStringLiteral("xfce4-appfinder"));
    // An option is a property below its shortcut, so a copy of the shortcuts alone would lose it.
    QCOMPARE(query({"-p", "/commands/custom/<Alt>F2/startup-notify"}), QStringLiteral("true"));
    QCOMPARE(query({"-p", "/commands/custom/<Super>e"}), QStringLiteral("thunar"));
    QCOMPARE(store->boundKey(), std::optional<QKeyCombination>(DefaultShortcut));

    // Moved in Xfce's settings: announced, and found by its command under its new key. A
    // change in another channel, announced before, is not taken for one.
    int announced = 0;
    store->watch([&announced] { ++announced; });
    QProcess::execute(QStringLiteral("xfconf-query"),
                      {"-c", "xsettings", "-p", "/Net/ThemeName", "-n", "-t", "string", "-s", "x"});
    // The move is made in two steps, a removal and a new property, and each is announced. Waiting
    // for the first before making the second keeps the count at 1 and then 2.
    query({"-p", "/commands/custom/<Super>j", "-r"});
    QTRY_COMPARE(announced, 1);
    query({"-p", "/commands/custom/<Primary><Alt>k", "-n", "-t", "string", "-s", command});
    QTRY_COMPARE(announced, 2);
    QCOMPARE(store->boundKey(), std::optional<QKeyCombination>(QKeyCombination(
                                    Qt::ControlModifier | Qt::AltModifier, Qt::Key_K)));
    // Bound anew: one entry, under the new key; a key of another command is not taken.
    QVERIFY(store->bind(DefaultShortcut, command));
    QCOMPARE(query({"-p", "/commands/custom/<Primary><Alt>k"}), QString());
    QCOMPARE(query({"-p", "/commands/custom/<Super>j"}), command);
    // Super+E went to thunar with the copied defaults. The refusal must leave that entry
    // untouched, which the next line checks.
    QVERIFY(!store->bind(QKeyCombination(Qt::MetaModifier, Qt::Key_E), command));
    QCOMPARE(query({"-p", "/commands/custom/<Super>e"}), QStringLiteral("thunar"));

    store->unbind();
    QCOMPARE(store->boundKey(), std::nullopt);
    QCOMPARE(query({"-p", "/commands/custom/<Super>j"}), QString());
    // Unbinding removes this program's entry alone; the copied defaults stay in the custom branch.
    QCOMPARE(query({"-p", "/commands/custom/<Super>e"}), QStringLiteral("thunar"));
}

// No kglobalaccel runs outside KWin: a stand-in (python3-gi) answers on the test's bus.
void TestShortcutStore::plasmaTellsTheRunningProgramOfEachPress()
{
    // Debian's own Python, which python3-gi serves, whatever python3 comes first on PATH.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        QSKIP("/usr/bin/python3 is missing; scripts/test installs it with python3-gi");
    QProcess standIn;
    // Errors go straight to the test's own output, which leaves standard output to the ready line
    // read below.
    standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standIn.start(python, {QStringLiteral(TARVOLIN_FIXTURES "/kglobalaccel.py")});
    QVERIFY(standIn.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(standIn.canReadLine(), 10000);
    QCOMPARE(standIn.readLine().trimmed(), QByteArray("ready"));

    const std::unique_ptr<ShortcutStore> store =
        makeShortcutStore(ShortcutPlace::Plasma, QStringLiteral("/usr/bin/tarvolin"));
    QVERIFY(store->isAvailable());
    QCOMPARE(store->boundKey(), std::nullopt);
    QVERIFY(store->bind(DefaultShortcut, QStringLiteral("/usr/bin/tarvolin")));
    QCOMPARE(store->boundKey(), std::optional<QKeyCombination>(DefaultShortcut));

    QByteArrayList presses;
    store->listen([&presses](const QByteArray &startupId) { presses.append(startupId); });
    // Listening keeps the key the user set, not the one bound before.
    QCOMPARE(store->boundKey(), std::optional<QKeyCombination>(DefaultShortcut));
    const auto press = [](const QString &action) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
            QStringLiteral("io.github.tarvolin.Test"), QStringLiteral("Press"));
        message.setArguments({QStringLiteral("tarvolin"), action, qlonglong(4242)});
        QDBusConnection::sessionBus().call(message);
    };
    // The foreign action goes first: had it been taken for this program's, the list would hold two
    // presses instead of one.
    press(QStringLiteral("another"));
    press(QStringLiteral("summon"));
    // The id ends in _TIME and the time of the press, the form startup notification uses to carry
    // a time stamp: 4242 gives _TIME4242.
    QTRY_COMPARE(presses, QByteArrayList{"tarvolin-shortcut_TIME4242"});

    // Changed in System Settings: announced for this program's action only.
    int announced = 0;
    store->watch([&announced] { ++announced; });
    // Plays a change made in the settings. The key travels as a list of integers, each a key with
    // its modifier bits, which is what toCombined() gives.
    const auto change = [](const QString &component, int key) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
            QStringLiteral("io.github.tarvolin.Test"), QStringLiteral("Change"));
        message.setArguments({QStringList{component, QStringLiteral("summon")},
                              QVariant::fromValue(QList<int>{key})});
        QDBusConnection::sessionBus().call(message);
    };
    const QKeyCombination superK(Qt::MetaModifier, Qt::Key_K);
    // Same key and same action name, another component: only the component tells the two changes
    // apart, so the count of 1 shows that it is looked at.
    change(QStringLiteral("another"), superK.toCombined());
    change(QStringLiteral("tarvolin"), superK.toCombined());
    QTRY_COMPARE(announced, 1);
    QCOMPARE(store->boundKey(), std::optional<QKeyCombination>(superK));

    store->unbind();
    QCOMPARE(store->boundKey(), std::nullopt);
    standIn.kill();
    // Waits because QProcess must not be destroyed while its process still runs.
    standIn.waitForFinished();
}

// Makes an application object without a display: QProcess and D-Bus need its event loop, but
// nothing here is drawn.
QTEST_GUILESS_MAIN(TestShortcutStore)
#include "tst_shortcutstore.moc"
