// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that ask the program to end reach the event loop, and nothing else runs
// in their handler; each way a run ends without a close leads to the window's save or
// end.
#include "platform/sessionend.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Tarvolin;

namespace {

// What the desktop session's manager sends before the session ends. Qt makes the
// QSessionManager it carries only for a real session manager; the handler takes none of
// the signal's arguments, so the signal goes out without one.
void sendCommitDataRequest()
{
    const QMetaMethod signal = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
    void *arguments[] = {nullptr, nullptr};
    QMetaObject::activate(qGuiApp, &QGuiApplication::staticMetaObject,
                          signal.methodIndex() - QGuiApplication::staticMetaObject.methodOffset(),
                          arguments);
}

// The ways a run ends that SessionEnd hears of.
enum class Ending { SessionManagerAsks, EventLoopEnds, Signal };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestSessionEnd final : public QObject
{
    Q_OBJECT

private slots:
    void eachSignalThatAsksToEndReachesTheEventLoop_data();
    void eachSignalThatAsksToEndReachesTheEventLoop();
    void signalsThatArriveTogetherGiveOneRequest();
    void aSignalIgnoredAtTheStartStaysIgnored();
    void eachEndingLeadsToSaveOrEnd_data();
    void eachEndingLeadsToSaveOrEnd();
};

void TestSessionEnd::eachSignalThatAsksToEndReachesTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestSessionEnd::eachSignalThatAsksToEndReachesTheEventLoop()
{
    QFETCH(int, signalNumber);

    // As a program started from a desktop finds it, whatever ran this test ignores.
    std::signal(signalNumber, SIG_DFL);
    TerminationSignals termination;
    QVERIFY(termination.isWatching());
    QSignalSpy requests(&termination, &TerminationSignals::endRequested);

    // The default action would end this test here.
    QCOMPARE(std::raise(signalNumber), 0);
    QCOMPARE(requests.count(), 0);

    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), signalNumber);
}

void TestSessionEnd::signalsThatArriveTogetherGiveOneRequest()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    TerminationSignals termination;
    QSignalSpy requests(&termination, &TerminationSignals::endRequested);

    QCOMPARE(std::raise(SIGHUP), 0);
    QCOMPARE(std::raise(SIGTERM), 0);
    QVERIFY(requests.wait(5000));
    // A later signal is a request of its own, and the next one: had the first two made two
    // requests, SIGTERM's would come before it.
    QCOMPARE(std::raise(SIGINT), 0);
    QVERIFY(requests.wait(5000));

    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.at(0).at(0).toInt(), SIGHUP);
    QCOMPARE(requests.at(1).at(0).toInt(), SIGINT);
}

// nohup, or a shell's background job: the one who started the program wants it to
// outlive that signal.
void TestSessionEnd::aSignalIgnoredAtTheStartStaysIgnored()
{
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    TerminationSignals termination;
    QSignalSpy requests(&termination, &TerminationSignals::endRequested);

    QCOMPARE(std::raise(SIGHUP), 0);
    // Still watching the others. Had SIGHUP been heard, the one request would name it.
    QCOMPARE(std::raise(SIGTERM), 0);
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), SIGTERM);
}

void TestSessionEnd::eachEndingLeadsToSaveOrEnd_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("filesWritten");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("status");

    // Saving lets the run go on (the user may cancel the logout): the loop's end still
    // ends the run.
    QTest::newRow("the session manager asks for the data")
        << Ending::SessionManagerAsks << true << QStringList{"save", "loop ends", "end"} << 0;
    QTest::newRow("the event loop ends")
        << Ending::EventLoopEnds << true << QStringList{"loop ends", "end"} << 0;
    // The run ends before the loop does; the loop's end comes again to an ended run.
    QTest::newRow("a signal") << Ending::Signal << true << QStringList{"asked to end", "end", "end"}
                              << 0;
    QTest::newRow("a signal, a file not written")
        << Ending::Signal << false << QStringList{"asked to end", "end", "end"} << 1;
}

void TestSessionEnd::eachEndingLeadsToSaveOrEnd()
{
    QFETCH(Ending, ending);
    QFETCH(bool, filesWritten);
    QFETCH(QStringList, expected);
    QFETCH(int, status);

    std::signal(SIGTERM, SIG_DFL);
    QStringList trace;
    SessionEnd sessionEnd([&trace] { trace << "save"; },
                          [&trace, filesWritten] {
                              trace << "end";
                              return filesWritten;
                          });
    QVERIFY(sessionEnd.isWatchingSignals());
    connect(&sessionEnd, &SessionEnd::endRequested, this, [&trace](int signalNumber) {
        QCOMPARE(signalNumber, SIGTERM);
        trace << "asked to end";
    });
    QTimer::singleShot(0, this, [&trace, ending] {
        switch (ending) {
        case Ending::SessionManagerAsks:
            sendCommitDataRequest();
            trace << "loop ends";
            QCoreApplication::quit();
            break;
        case Ending::EventLoopEnds:
            trace << "loop ends";
            QCoreApplication::quit();
            break;
        case Ending::Signal:
            std::raise(SIGTERM);
            break;
        }
    });
    // Bounds a run that nothing ends, so that it fails instead of hanging.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, this, [] { QCoreApplication::exit(2); });
    bound.start(10000);

    QCOMPARE(QCoreApplication::exec(), status);
    QCOMPARE(trace, expected);
}

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
