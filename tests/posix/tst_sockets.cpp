// SPDX-License-Identifier: GPL-3.0-or-later
// Sending on a Unix socket: all of it, waiting for room on a full non-blocking socket
// but never for long, and only to a peer of this user's.
#include "posix/sockets.h"

#include <QByteArray>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Tarvolin;

namespace {

// A connected pair; the sender's end does not block, as the summons socket.
struct SocketPair
{
    int sender = -1;
    int receiver = -1;

    SocketPair()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        sender = ends[0];
        receiver = ends[1];
        fcntl(sender, F_SETFL, fcntl(sender, F_GETFL) | O_NONBLOCK);
    }
    ~SocketPair()
    {
        closeReceiver();
        if (sender >= 0)
            close(sender);
    }
    void closeReceiver()
    {
        if (receiver >= 0)
            close(receiver);
        receiver = -1;
    }
    SocketPair(const SocketPair &) = delete;
    SocketPair &operator=(const SocketPair &) = delete;
};

QByteArray readAll(int fd, qsizetype size)
{
    QByteArray all;
    char buffer[4096];
    while (all.size() < size) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        all.append(buffer, count);
    }
    return all;
}

} // namespace

class TestSockets final : public QObject
{
    Q_OBJECT

private slots:
    void moreThanTheBufferHoldsArrivesWhole()
    {
        SocketPair pair;
        QVERIFY(pair.sender >= 0);
        // Far more than the socket's buffers hold: the sender finds it full many times.
        QByteArray data(4 << 20, '\0');
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 7);
        QByteArray received;
        std::thread reader([&] { received = readAll(pair.receiver, data.size()); });
        const bool sent = sendAll(pair.sender, data.constData(), std::size_t(data.size()));
        reader.join();
        QVERIFY(sent);
        QCOMPARE(received.size(), data.size());
        QVERIFY(received == data);
    }

    void aPeerThatIsGoneEndsTheSend()
    {
        SocketPair pair;
        QVERIFY(pair.sender >= 0);
        pair.closeReceiver();
        // No SIGPIPE: the test would end here.
        QVERIFY(!sendAll(pair.sender, "x", 1));
    }

    // A peer that stops reading holds the sender a second at most.
    void aPeerThatDoesNotReadEndsTheSend()
    {
        SocketPair pair;
        QVERIFY(pair.sender >= 0);
        const QByteArray data(4 << 20, 'x');
        QVERIFY(!sendAll(pair.sender, data.constData(), std::size_t(data.size())));
    }

    void onlyAPeerOfThisUserIsTheSameUser()
    {
        SocketPair pair;
        QVERIFY(pair.sender >= 0);
        QVERIFY(isSameUser(pair.sender));
        // Not a socket at all.
        int ends[2];
        QCOMPARE(pipe(ends), 0);
        QVERIFY(!isSameUser(ends[0]));
        close(ends[0]);
        close(ends[1]);
        QVERIFY(!isSameUser(-1));
    }
};

QTEST_APPLESS_MAIN(TestSockets)
#include "tst_sockets.moc"
