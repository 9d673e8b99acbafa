// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that ask the program to end reach the event loop, and nothing else runs
// in their handler.
#include "platform/sessionend.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Tarvolin;

class TestSessionEnd final : public QObject
{
    Q_OBJECT

private slots:
    void eachSignalThatAsksToEndReachesTheEventLoop_data();
    void eachSignalThatAsksToEndReachesTheEventLoop();
    void signalsThatArriveTogetherGiveOneRequest();
    void aSignalIgnoredAtTheStartStaysIgnored();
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
    TerminationSignals termination;
    QSignalSpy requests(&termination, &TerminationSignals::endRequested);

    QCOMPARE(std::raise(SIGHUP), 0);
    QCOMPARE(std::raise(SIGTERM), 0);

    QVERIFY(requests.wait(5000));
    QTest::qWait(100);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), SIGHUP);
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
    QTest::qWait(100);
    QCOMPARE(requests.count(), 0);
    // Still watching the others.
    QCOMPARE(std::raise(SIGTERM), 0);
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.at(0).at(0).toInt(), SIGTERM);
}

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
