// SPDX-License-Identifier: GPL-3.0-or-later
// The running window's side of the one-window rule: summons arrive through the event loop,
// are answered only once the window was told, and nothing a connection does can stop it.
#include "instance/keyhandover.h"
#include "instance/singleinstance.h"
#include "platform/instanceserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Tarvolin;

namespace {

// A later start, run beside the event loop as a second process would, on display.
std::future<StartRole> startLater(const InstancePaths &paths, const char *startupId,
                                  int timeoutMs = 5000, const char *display = nullptr)
{
    return std::async(std::launch::async, [&paths, startupId, timeoutMs, display] {
        InstanceClaim claim;
        return claimOrSummon(paths, startupId, timeoutMs, claim, {}, display);
    });
}

// Waits for the later start, running the event loop meanwhile.
StartRole outcome(std::future<StartRole> &start)
{
    const bool ended = QTest::qWaitFor(
        [&] { return start.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000);
    return ended ? start.get() : StartRole::NoAnswer;
}

int connectTo(const char *path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The paths come from InstanceClaim, which fit with their terminating NUL.
    std::memcpy(address.sun_path, path, std::min(std::strlen(path), sizeof address.sun_path - 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The keys of a grab without a keymap: the keycode as key, the state as it came.
QList<TypedKey> keysAsTheyCame(const GrabbedKey *keys, std::size_t count)
{
    QList<TypedKey> typed;
    for (std::size_t i = 0; i < count; ++i) {
        TypedKey key;
        key.pressed = keys[i].pressed;
        key.key = keys[i].keycode;
        key.state = keys[i].state;
        typed.append(key);
    }
    return typed;
}

QString describe(const QList<TypedKey> &keys)
{
    QStringList text;
    for (const TypedKey &key : keys)
        text.append(QStringLiteral("%1 %2/%3")
                        .arg(key.pressed ? "down" : "up")
                        .arg(key.key)
                        .arg(key.state));
    return text.join(u", ");
}

// Whether the server closed the connection: reads until the end, answer or not.
QByteArray readToEnd(int fd)
{
    QByteArray all;
    char buffer[64];
    ssize_t count = 0;
    while ((count = recv(fd, buffer, sizeof buffer, 0)) > 0)
        all.append(buffer, count);
    return all;
}

} // namespace

class TestInstanceServer final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    InstancePaths m_paths;
    std::unique_ptr<InstanceClaim> m_claim;
    std::unique_ptr<InstanceServer> m_server;
    // The server's listening socket, watched only to see it take a connection.
    int m_listeningSocket = -1;

    // Whether a connection waits to be taken by the server.
    bool hasPendingConnection() const
    {
        pollfd entry{m_listeningSocket, POLLIN, 0};
        return poll(&entry, 1, 0) > 0;
    }

private slots:
    void init()
    {
        QVERIFY(m_temp.isValid());
        const QByteArray base = QFile::encodeName(m_temp.path());
        QVERIFY(findInstancePaths(base.constData(), nullptr, base.constData(), m_paths));
        m_claim = std::make_unique<InstanceClaim>();
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, *m_claim), StartRole::ShowWindow);
        m_listeningSocket = m_claim->takeListeningSocket();
        m_server = std::make_unique<InstanceServer>(m_listeningSocket, nullptr, keysAsTheyCame);
    }

    void cleanup()
    {
        m_server.reset();
        m_claim.reset();
    }

    void summonReachesTheWindowBeforeTheStartEnds()
    {
        QSignalSpy summoned(m_server.get(), &InstanceServer::summoned);
        bool toldBeforeAnswer = false;
        std::future<StartRole> start;
        connect(m_server.get(), &InstanceServer::summoned, this, [&] {
            toldBeforeAnswer =
                start.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
        });
        start = startLater(m_paths, "panel-7_TIME99");
        QCOMPARE(outcome(start), StartRole::Summoned);
        QCOMPARE(summoned.count(), 1);
        QCOMPARE(summoned.at(0).at(0).toByteArray(), QByteArray("panel-7_TIME99"));
        QVERIFY(toldBeforeAnswer);
    }

    // A start summons only a window on its own display; one on another display is told
    // so, and the window neither comes forward nor waits for its keys.
    void onlyAStartOnTheWindowsDisplaySummonsIt_data()
    {
        QTest::addColumn<QByteArray>("windowDisplay");
        QTest::addColumn<QByteArray>("startDisplay");
        QTest::addColumn<bool>("summons");

        QTest::newRow("same display") << QByteArray(":61") << QByteArray(":61") << true;
        QTest::newRow("another screen of it") << QByteArray(":61.0") << QByteArray(":61.1") << true;
        QTest::newRow("the same through unix")
            << QByteArray("unix:61") << QByteArray(":61") << true;
        QTest::newRow("another display") << QByteArray(":61") << QByteArray(":63") << false;
        QTest::newRow("another host") << QByteArray(":61") << QByteArray("elsewhere:61") << false;
        QTest::newRow("a start without a display") << QByteArray(":61") << QByteArray() << false;
        QTest::newRow("a window that knows no display of its own")
            << QByteArray() << QByteArray(":63") << true;
    }

    void onlyAStartOnTheWindowsDisplaySummonsIt()
    {
        QFETCH(QByteArray, windowDisplay);
        QFETCH(QByteArray, startDisplay);
        QFETCH(bool, summons);

        m_server->setDisplayName(windowDisplay);
        QSignalSpy summoned(m_server.get(), &InstanceServer::summoned);
        std::future<StartRole> start = startLater(
            m_paths, "id_TIME1", 5000, startDisplay.isNull() ? nullptr : startDisplay.constData());
        QCOMPARE(outcome(start), summons ? StartRole::Summoned : StartRole::OtherDisplay);
        QCOMPARE(summoned.count(), summons ? 1 : 0);
    }

    // Without a window to become active, the start is told after a second.
    void keysOfALaterStartFollowItsSummons()
    {
        QSignalSpy summoned(m_server.get(), &InstanceServer::summoned);
        QSignalSpy keysTyped(m_server.get(), &InstanceServer::keysTyped);
        const int fd = connectTo(m_claim->socketPath());
        QVERIFY(fd >= 0);
        std::future<QByteArray> start = std::async(std::launch::async, [fd] {
            const QByteArray request("summon \n");
            send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL);
            QByteArray told;
            char buffer[64];
            while (!told.endsWith(WindowActiveNotice)) {
                const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
                if (count <= 0)
                    return told;
                told.append(buffer, count);
            }
            const QByteArray keys("keys p260000 r260000 p382001\n");
            send(fd, keys.constData(), std::size_t(keys.size()), MSG_NOSIGNAL);
            return told + readToEnd(fd);
        });
        QVERIFY(QTest::qWaitFor(
            [&] { return start.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            5000));
        close(fd);
        QCOMPARE(start.get(), QByteArray("ok\nactive\n"));
        QCOMPARE(summoned.count(), 1);
        QCOMPARE(keysTyped.count(), 1);
        QCOMPARE(describe(keysTyped.at(0).at(0).value<QList<TypedKey>>()),
                 QStringLiteral("down 38/0, up 38/0, down 56/8193"));
    }

    void eachStartIsAnswered()
    {
        QSignalSpy summoned(m_server.get(), &InstanceServer::summoned);
        std::future<StartRole> first = startLater(m_paths, nullptr);
        std::future<StartRole> second = startLater(m_paths, "second");
        QCOMPARE(outcome(first), StartRole::Summoned);
        QCOMPARE(outcome(second), StartRole::Summoned);
        QCOMPARE(summoned.count(), 2);
    }

    void badConnectionsAreClosedUnansweredAndServingGoesOn_data()
    {
        QTest::addColumn<QByteArray>("sent");

        QTest::newRow("silence") << QByteArray();
        QTest::newRow("half a request") << QByteArray("summon abc");
        QTest::newRow("another command") << QByteArray("quit\n");
        QTest::newRow("endless line") << QByteArray(4096, 'x');
    }

    void badConnectionsAreClosedUnansweredAndServingGoesOn()
    {
        QFETCH(QByteArray, sent);

        QSignalSpy summoned(m_server.get(), &InstanceServer::summoned);
        const int bad = connectTo(m_claim->socketPath());
        QVERIFY(bad >= 0);
        if (!sent.isEmpty())
            QCOMPARE(
                send(bad, sent.constData(), static_cast<std::size_t>(sent.size()), MSG_NOSIGNAL),
                ssize_t(sent.size()));
        // A start that comes meanwhile is not held up by it.
        std::future<StartRole> start = startLater(m_paths, nullptr);
        QCOMPARE(outcome(start), StartRole::Summoned);
        QCOMPARE(summoned.count(), 1);

        std::future<QByteArray> answer =
            std::async(std::launch::async, [bad] { return readToEnd(bad); });
        QVERIFY(QTest::qWaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            5000));
        QCOMPARE(answer.get(), QByteArray());
        close(bad);
        QCOMPARE(summoned.count(), 1);
    }

    // A window that is closing writes its files before the process ends: a start that comes
    // then waits and shows a new window, which reads what the old one wrote.
    void stoppedServerHandsTheDirectoryOverWhenTheProcessEnds()
    {
        QSignalSpy summoned(m_server.get(), &InstanceServer::summoned);
        m_server->stop();
        std::future<StartRole> start = startLater(m_paths, nullptr);
        // Still waiting 200 ms on: a start that wrongly ended is seen at once.
        QVERIFY(!QTest::qWaitFor(
            [&] { return start.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            200));
        m_claim.reset();
        QCOMPARE(outcome(start), StartRole::ShowWindow);
        QCOMPARE(summoned.count(), 0);
    }

    // A connection the server holds, its request still to come, is closed by the stop: an
    // end of the stream, not the reset of a connection that was never taken.
    void stopClosesWaitingConnections()
    {
        const int waiting = connectTo(m_claim->socketPath());
        QVERIFY(waiting >= 0);
        QVERIFY(QTest::qWaitFor([this] { return !hasPendingConnection(); }, 5000));
        m_server->stop();
        char byte = 0;
        QCOMPARE(recv(waiting, &byte, 1, 0), ssize_t(0));
        close(waiting);
    }
};

QTEST_GUILESS_MAIN(TestInstanceServer)
#include "tst_instanceserver.moc"
