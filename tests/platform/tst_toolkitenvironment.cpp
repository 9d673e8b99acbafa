#include "platform/toolkitenvironment.h"

#include <QTest>

#include <map>
#include <optional>

using namespace Tarvolin;

namespace {

using Environment = std::map<QByteArray, std::optional<QByteArray>>;

const QList<QByteArray> &names()
{
    static const QList<QByteArray> all{"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM", "GDK_GL",
                                       "NO_AT_BRIDGE"};
    return all;
}

Environment current()
{
    Environment environment;
    for (const QByteArray &name : names())
        environment[name] = qEnvironmentVariableIsSet(name.constData())
                                ? std::optional(qgetenv(name.constData()))
                                : std::nullopt;
    return environment;
}

void apply(const Environment &environment)
{
    for (const auto &[name, value] : environment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

// A row's environment: "NAME=value" sets, a name alone is unset.
Environment parse(const QByteArrayList &entries)
{
    Environment environment;
    for (const QByteArray &name : names())
        environment[name] = std::nullopt;
    for (const QByteArray &entry : entries) {
        const qsizetype equals = entry.indexOf('=');
        environment[entry.left(equals)] = entry.mid(equals + 1);
    }
    return environment;
}

} // namespace

class TestToolkitEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_saved = current(); }
    void cleanup() { apply(m_saved); }

    void theToolkitStartsInItsOwnChoicesAndChildrenGetTheUsers_data();
    void theToolkitStartsInItsOwnChoicesAndChildrenGetTheUsers();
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
    QTest::newRow("Wayland without XWayland")
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0"}
        << QByteArrayList{"WAYLAND_DISPLAY=wayland-0", "GDK_GL=disable", "NO_AT_BRIDGE=1"};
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

    ToolkitStartEnvironment environment;
    QCOMPARE(current(), parse(whileStarting));
    environment.restore();
    QCOMPARE(current(), parse(before));
    environment.restore();
    QCOMPARE(current(), parse(before));
}

void TestToolkitEnvironment::theDestructorRestoresToo()
{
    const QByteArrayList before{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"};
    apply(parse(before));
    {
        const ToolkitStartEnvironment environment;
        QVERIFY(qEnvironmentVariableIsSet("GDK_GL"));
    }
    QCOMPARE(current(), parse(before));
}

QTEST_GUILESS_MAIN(TestToolkitEnvironment)
#include "tst_toolkitenvironment.moc"
