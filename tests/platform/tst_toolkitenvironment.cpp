// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkitenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

using namespace Tarvolin;

namespace {

using Environment = std::map<QByteArray, std::optional<QByteArray>>;

// The variables that are saved, put back and compared. A change to a variable outside this list
// would go unnoticed by the comparisons and stay set for later rows.
const QList<QByteArray> &names()
{
    static const QList<QByteArray> all{"WAYLAND_DISPLAY",     "DISPLAY",
                                       "QT_QPA_PLATFORM",     "GDK_GL",
                                       "NO_AT_BRIDGE",        "QT_QPA_PLATFORMTHEME",
                                       "XDG_CURRENT_DESKTOP", "QT_PLUGIN_PATH"};
    return all;
}

// Unset is kept apart from set but empty. The check comes first because qgetenv gives an equal,
// empty array for both.
Environment current()
{
    Environment environment;
    for (const QByteArray &name : names())
        environment[name] = qEnvironmentVariableIsSet(name.constData())
                                ? std::optional(qgetenv(name.constData()))
                                : std::nullopt;
    return environment;
}

// Unset entries are removed as well as set ones written, so the result for the listed variables
// does not depend on what an earlier row left.
void apply(const Environment &environment)
{
    for (const auto &[name, value] : environment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

// A folder of Qt plugins that holds a GTK theme plugin (an empty file: it is only
// looked for, never loaded).
QByteArray pluginFolder()
{
    // One folder for the whole run: the environment before and the expected one are parsed
    // separately and must get the same path. It is deleted when the program ends.
    static QTemporaryDir folder;
    // The folder has to be made first, since opening a file for writing does not create its
    // parent.
    static const bool made = QDir(folder.path()).mkpath(QStringLiteral("platformthemes")) &&
                             QFile(folder.filePath(QStringLiteral("platformthemes/libqgtk3.so")))
                                 .open(QIODevice::WriteOnly);
    return made ? QFile::encodeName(folder.path()) : QByteArray("/nonexistent");
}

// A row's environment: "NAME=value" sets, a name alone is unset; <plugins> in a value
// is a plugin folder that holds Qt's GTK theme.
Environment parse(const QByteArrayList &entries)
{
    Environment environment;
    // Starting with every listed variable unset gives the map the same keys as current(), so the
    // two can be compared whole.
    for (const QByteArray &name : names())
        environment[name] = std::nullopt;
    for (const QByteArray &entry : entries) {
        // Splits at the first equals sign: "DISPLAY=" has it at 7, which gives the name DISPLAY
        // and an empty value that still counts as set. Of two entries with one name, the later
        // wins.
        const qsizetype equals = entry.indexOf('=');
        QByteArray value = entry.mid(equals + 1);
        value.replace("<plugins>", pluginFolder());
        environment[entry.left(equals)] = value;
    }
    return environment;
}

} // namespace

// Checks, against the real process environment, what ToolkitStartEnvironment changes while it
// lives and that it puts everything back. A row lists variables as text; parse() turns them into a
// full map, apply() writes it, and current() reads the result for comparison after construction
// and again after the restore. Since all rows share one process environment, init() and cleanup()
// save and put back the listed variables around each row.
class TestToolkitEnvironment : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every row, and cleanup() after it even when a comparison failed.
    void init() { m_saved = current(); }
    void cleanup() { apply(m_saved); }

    void theToolkitStartsInItsOwnChoicesAndChildrenGetTheUsers_data();
    void theToolkitStartsInItsOwnChoicesAndChildrenGetTheUsers();
    void qtsGtkThemeIsReplacedOnlyWhereQtWouldStartIt_data();
    void qtsGtkThemeIsReplacedOnlyWhereQtWouldStartIt();
    void theDestructorRestoresToo();

private:
    Environment m_saved;
};

void TestToolkitEnvironment::theToolkitStartsInItsOwnChoicesAndChildrenGetTheUsers_data()
{
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("whileStarting");

    QTest::newRow("X11 session") << QByteArrayList{"DISPLAY=:0"}
                                 << QByteArrayList{"DISPLAY=:0", "GDK_GL=disable",
                                                   "NO_AT_BRIDGE=1"};
    QTest::newRow("Wayland with XWayland")
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=xcb",
                          "GDK_GL=disable", "NO_AT_BRIDGE=1"};
    // With no X server to reach, QT_QPA_PLATFORM must stay unset.
    QTest::newRow("Wayland without XWayland")
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0"}
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "GDK_GL=disable", "NO_AT_BRIDGE=1"};
    // An empty DISPLAY counts as no X server, yet it must remain set and empty.
    QTest::newRow("empty DISPLAY")
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY="}
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=", "GDK_GL=disable",
                          "NO_AT_BRIDGE=1"};
    QTest::newRow("the user's platform")
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"}
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland",
                          "GDK_GL=disable", "NO_AT_BRIDGE=1"};
    QTest::newRow("the user's GDK_GL and NO_AT_BRIDGE")
        << QByteArrayList{"DISPLAY=:0", "GDK_GL=always", "NO_AT_BRIDGE=0"}
        << QByteArrayList{"DISPLAY=:0", "GDK_GL=always", "NO_AT_BRIDGE=0"};
    // Unlike DISPLAY, these three count as chosen by the user even when empty, so nothing is
    // filled in.
    QTest::newRow("set but empty is the user's")
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0",
                          "QT_QPA_PLATFORM=", "GDK_GL=", "NO_AT_BRIDGE="}
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0",
                          "QT_QPA_PLATFORM=", "GDK_GL=", "NO_AT_BRIDGE="};
}

void TestToolkitEnvironment::theToolkitStartsInItsOwnChoicesAndChildrenGetTheUsers()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, whileStarting);
    apply(parse(before));

    // The constructor makes the changes, so the row's variables must be applied before it.
    ToolkitStartEnvironment environment;
    QCOMPARE(current(), parse(whileStarting));
    environment.restore();
    QCOMPARE(current(), parse(before));
    // Restoring twice must do no harm; the destructor runs after this as well.
    environment.restore();
    QCOMPARE(current(), parse(before));
}

void TestToolkitEnvironment::qtsGtkThemeIsReplacedOnlyWhereQtWouldStartIt_data()
{
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QByteArray>("userTheme");
    QTest::addColumn<QByteArrayList>("display");
    QTest::addColumn<bool>("replaced");
    const QByteArrayList x11{"DISPLAY=:0"};
    QTest::newRow("GNOME") << QByteArray("GNOME") << QByteArray() << x11 << true;
    // The variable is a list separated by colons, and GNOME is found in second place.
    QTest::newRow("a GNOME of a distribution")
        << QByteArray("ubuntu:GNOME") << QByteArray() << x11 << true;
    QTest::newRow("Cinnamon") << QByteArray("X-Cinnamon") << QByteArray() << x11 << true;
    QTest::newRow("XFCE") << QByteArray("XFCE") << QByteArray() << x11 << true;
    QTest::newRow("KDE") << QByteArray("KDE") << QByteArray() << x11 << false;
    QTest::newRow("no desktop named") << QByteArray() << QByteArray() << x11 << false;
    QTest::newRow("the user's theme") << QByteArray("GNOME") << QByteArray("qt6ct") << x11 << false;
    // Even the theme that would otherwise be replaced is kept when the user named it.
    QTest::newRow("the user's GTK theme")
        << QByteArray("GNOME") << QByteArray("gtk3") << x11 << false;
    QTest::newRow("GNOME on Wayland, through XWayland")
        << QByteArray("GNOME") << QByteArray()
        << QByteArrayList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"} << true;
    // Without DISPLAY the X11 platform is not chosen, and the GTK theme is then left alone.
    QTest::newRow("GNOME on Wayland, without XWayland")
        << QByteArray("GNOME") << QByteArray() << QByteArrayList{"WAYLAND_DISPLAY=wayland-0"}
        << false;
    QTest::newRow("GNOME on Wayland, the user's platform")
        << QByteArray("GNOME") << QByteArray()
        << QByteArrayList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=wayland"}
        << false;
}

void TestToolkitEnvironment::qtsGtkThemeIsReplacedOnlyWhereQtWouldStartIt()
{
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArray, userTheme);
    QFETCH(QByteArrayList, display);
    QFETCH(bool, replaced);
    QByteArrayList before = display;
    // Every row has the plugin, so a false in the last column comes from the desktop, theme or
    // display and not from a missing file.
    before << "QT_PLUGIN_PATH=<plugins>";
    // An empty column leaves the variable unset instead of setting it to nothing.
    if (!desktop.isEmpty())
        before << "XDG_CURRENT_DESKTOP=" + desktop;
    if (!userTheme.isEmpty())
        before << "QT_QPA_PLATFORMTHEME=" + userTheme;
    // Expected values are the row's own plus the changes. Only the XWayland row has two display
    // entries and gains xcb; the row with three names its own platform.
    QByteArrayList whileStarting = before;
    whileStarting << "GDK_GL=disable"
                  << "NO_AT_BRIDGE=1";
    // Through XWayland, the X11 platform is the program's own choice.
    if (display.size() == 2)
        whileStarting << "QT_QPA_PLATFORM=xcb";
    if (replaced) {
        // The whole value goes, so "ubuntu:GNOME" becomes X-Tarvolin with no part of the list
        // kept. The theme name is set along with it.
        whileStarting.removeAll("XDG_CURRENT_DESKTOP=" + desktop);
        whileStarting << "XDG_CURRENT_DESKTOP=X-Tarvolin"
                      << "QT_QPA_PLATFORMTHEME=gnome";
    }
    apply(parse(before));

    ToolkitStartEnvironment environment;
    QCOMPARE(environment.replacesGtkTheme(), replaced);
    QCOMPARE(current(), parse(whileStarting));
    environment.restore();
    QCOMPARE(current(), parse(before));
}

void TestToolkitEnvironment::theDestructorRestoresToo()
{
    const QByteArrayList before{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"};
    apply(parse(before));
    {
        const ToolkitStartEnvironment environment;
        // Shows that the constructor did change something, as parse() had left GDK_GL unset;
        // otherwise the comparison after the block would prove nothing.
        QVERIFY(qEnvironmentVariableIsSet("GDK_GL"));
    }
    QCOMPARE(current(), parse(before));
}

// Only a QCoreApplication is created, so no Qt platform plugin or theme starts from the variables
// the rows set.
QTEST_GUILESS_MAIN(TestToolkitEnvironment)
#include "tst_toolkitenvironment.moc"
