// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/processspawn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tarvolin;

namespace {

// Children of this process, running or ended but not reaped, read from /proc so that
// counting them reaps none.
int childProcesses()
{
    int children = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the command may hold spaces, so read after its ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == getpid())
            ++children;
    }
    return children;
}

} // namespace

// Runs a stand-in program, a shell script in a temporary folder that is put first on
// PATH, and reads what it wrote.
class TestProcessSpawn final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyArgumentArrivesAsOneUnchanged_data();
    void everyArgumentArrivesAsOneUnchanged();
    void theProgramStartsCleanInASessionOfItsOwn();
    void anEndedChildIsReapedByTheEventLoop();
    void aMissingProgramIsNotStarted();

private:
    void writeStandIn(const QByteArray &body);
    QByteArray waitForRecord();

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    QString m_record;
};

void TestProcessSpawn::init()
{
    QVERIFY(m_dir.isValid());
    m_record = m_dir.filePath(QStringLiteral("record"));
    QFile::remove(m_record);
}

void TestProcessSpawn::writeStandIn(const QByteArray &body)
{
    QFile script(m_dir.filePath(QStringLiteral("tarvolin-stand-in")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written to a scratch file first, so that the record appears whole.
    script.write("#!/bin/sh\nrecord='" + QFile::encodeName(m_record) + "'\n{\n" + body +
                 "\n} > \"$record.part\"\nmv \"$record.part\" \"$record\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    if (!qEnvironmentVariable("PATH").startsWith(m_dir.path()))
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
}

QByteArray TestProcessSpawn::waitForRecord()
{
    QFile record(m_record);
    if (!QTest::qWaitFor([&record] { return record.exists(); }, 10000))
        return {};
    if (!record.open(QIODevice::ReadOnly))
        return {};
    return record.readAll();
}

void TestProcessSpawn::everyArgumentArrivesAsOneUnchanged_data()
{
    QTest::addColumn<QString>("argument");

    QTest::newRow("web address") << QStringLiteral("https://example.org/search?q=a%20b&x=1");
    QTest::newRow("spaces") << QStringLiteral("  two  words  ");
    QTest::newRow("shell syntax") << QStringLiteral("$(touch x); `id` | cat > y & 'q' \"d\" *");
    QTest::newRow("line break") << QStringLiteral("first\nsecond");
    QTest::newRow("non-ASCII") << QStringLiteral("https://example.org/naïve café 東京");
    QTest::newRow("leading dash") << QStringLiteral("--help");
    QTest::newRow("empty") << QString();
}

void TestProcessSpawn::everyArgumentArrivesAsOneUnchanged()
{
    QFETCH(QString, argument);

    writeStandIn("printf '%s\\n' \"$#\"\nprintf '%s' \"$1\"");
    QVERIFY(spawnProcess(QStringLiteral("tarvolin-stand-in"), {argument}));
    QCOMPARE(QString::fromUtf8(waitForRecord()), QStringLiteral("1\n") + argument);
}

// No signal blocked or ignored, no descriptor of this process, its own session: the
// same start as a double-forked detached process had.
void TestProcessSpawn::theProgramStartsCleanInASessionOfItsOwn()
{
    const int leaked = ::open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    QVERIFY(leaked > STDERR_FILENO);
    void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigset_t previousMask;
    QCOMPARE(pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);
    // Read by the shell's own builtins: a command it forked could look while the shell
    // still has every signal blocked around that fork.
    writeStandIn(QByteArray("while IFS= read -r line; do case $line in Sig[BI][lg][kn]:*) "
                            "printf '%s\\n' \"$line\";; esac; done < /proc/$$/status\n"
                            "[ -e /proc/$$/fd/") +
                 QByteArray::number(leaked) +
                 " ] && echo open || echo closed\n"
                 "echo \"$$ $(cut -d' ' -f6 /proc/$$/stat)\"");
    const bool started = spawnProcess(QStringLiteral("tarvolin-stand-in"), {});
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    std::signal(SIGPIPE, previous);
    ::close(leaked);
    QVERIFY(started);

    const QList<QByteArray> lines = waitForRecord().split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QByteArray("SigBlk:\t0000000000000000"));
    // glibc's posix_spawn leaves its two internal signals (32 and 33, below SIGRTMIN)
    // ignored; every glibc program sets its own handlers for them when it starts.
    QVERIFY(lines.at(1).startsWith("SigIgn:\t"));
    const qulonglong internal = (1ULL << (32 - 1)) | (1ULL << (33 - 1));
    QCOMPARE(lines.at(1).mid(8).toULongLong(nullptr, 16) & ~internal, 0ULL);
    QCOMPARE(lines.at(2), QByteArray("closed"));
    // The session is the child's own: its id is the child's process id.
    const QList<QByteArray> ids = lines.at(3).split(' ');
    QCOMPARE(ids.size(), 2);
    QCOMPARE(ids.at(1), ids.at(0));
    QVERIFY(ids.at(1).toLongLong() != getsid(0));
}

void TestProcessSpawn::anEndedChildIsReapedByTheEventLoop()
{
    QFile script(m_dir.filePath(QStringLiteral("tarvolin-quick")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\nexit 3\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    QTRY_COMPARE_WITH_TIMEOUT(childProcesses(), 0, 10000);

    for (int i = 0; i < 3; ++i)
        QVERIFY(spawnProcess(script.fileName(), {}));
    QVERIFY(childProcesses() > 0);
    // An ended child not reaped would stay a zombie, a child of this process, forever.
    QTRY_COMPARE_WITH_TIMEOUT(childProcesses(), 0, 10000);
}

void TestProcessSpawn::aMissingProgramIsNotStarted()
{
    QVERIFY(!spawnProcess(QStringLiteral("tarvolin-no-such-program"), {QStringLiteral("x")}));
    QVERIFY(!spawnProcess(m_dir.filePath(QStringLiteral("missing")), {}));
    QCOMPARE(waitpid(-1, nullptr, WNOHANG), pid_t(-1));
}

QTEST_GUILESS_MAIN(TestProcessSpawn)
#include "tst_processspawn.moc"
