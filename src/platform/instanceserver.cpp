#include "platform/instanceserver.h"

#include "instance/singleinstance.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace Tarvolin {

namespace {

// A later start sends its request at once; one that stays silent is given up.
constexpr int RequestTimeoutMs = 1000;
// More at once is no start of this user's: the rest are closed and try again.
constexpr int ConnectionLimit = 8;

bool isSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

} // namespace

// One accepted connection and the part of its request read so far.
class InstanceServer::Connection final : public QObject
{
public:
    Connection(int socket, InstanceServer *server)
        : QObject(server)
        , fd(socket)
        , notifier(socket, QSocketNotifier::Read, this)
    {
        timeout.setSingleShot(true);
        timeout.start(RequestTimeoutMs);
    }
    ~Connection() override { close(fd); }
    Q_DISABLE_COPY_MOVE(Connection)

    const int fd;
    QSocketNotifier notifier;
    QTimer timeout;
    QByteArray received;
    bool dropped = false;
};

InstanceServer::InstanceServer(int listeningSocket, QObject *parent)
    : QObject(parent)
    , m_listeningSocket(listeningSocket)
{
    if (m_listeningSocket < 0)
        return;
    m_listenNotifier = new QSocketNotifier(m_listeningSocket, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this,
            &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer()
{
    stop();
}

void InstanceServer::stop()
{
    if (m_listenNotifier) {
        m_listenNotifier->setEnabled(false);
        m_listenNotifier->deleteLater();
        m_listenNotifier = nullptr;
    }
    if (m_listeningSocket >= 0)
        close(m_listeningSocket);
    m_listeningSocket = -1;
    const QList<Connection *> open = m_connections;
    for (Connection *connection : open)
        drop(connection);
}

void InstanceServer::acceptConnections()
{
    for (;;) {
        const int fd = accept4(m_listeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (m_connections.size() >= ConnectionLimit || !isSameUser(fd)) {
            close(fd);
            continue;
        }
        auto *connection = new Connection(fd, this);
        m_connections.append(connection);
        connect(&connection->notifier, &QSocketNotifier::activated, this,
                [this, connection] { readRequest(connection); });
        connect(&connection->timeout, &QTimer::timeout, this,
                [this, connection] { drop(connection); });
    }
}

void InstanceServer::readRequest(Connection *connection)
{
    char buffer[SummonRequestLimit];
    for (;;) {
        const ssize_t count = recv(connection->fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        if (count <= 0) {
            drop(connection);
            return;
        }
        connection->received.append(buffer, count);
        char startupId[StartupIdSize];
        switch (parseSummonRequest(connection->received.constData(),
                                   static_cast<std::size_t>(connection->received.size()),
                                   startupId)) {
        case SummonRequest::Incomplete:
            continue;
        case SummonRequest::Invalid:
            drop(connection);
            return;
        case SummonRequest::Complete:
            emit summoned(QByteArray(startupId));
            send(connection->fd, SummonAnswer, sizeof SummonAnswer - 1,
                 MSG_NOSIGNAL | MSG_DONTWAIT);
            drop(connection);
            return;
        }
    }
}

void InstanceServer::drop(Connection *connection)
{
    if (connection->dropped)
        return;
    connection->dropped = true;
    connection->notifier.setEnabled(false);
    connection->timeout.stop();
    shutdown(connection->fd, SHUT_RDWR);
    m_connections.removeOne(connection);
    // Deleted later: this may run inside the connection's own notifier.
    connection->deleteLater();
}

} // namespace Tarvolin
