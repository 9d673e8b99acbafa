#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QSocketNotifier;

namespace Tarvolin {

// The running window's side of the one-window rule: answers the summons of later starts on
// the same program directory from the event loop. Each connection brings one request line;
// summoned is emitted before the answer goes back, so a later start ends only once the
// window was told. A connection that says nothing for a second, sends something else, or
// comes from another user is closed unanswered.
class InstanceServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceServer)

public:
    // Takes over listeningSocket, a non-blocking listening Unix socket; -1 answers nothing.
    explicit InstanceServer(int listeningSocket, QObject *parent = nullptr);
    ~InstanceServer() override;

    // Closes the socket and every open connection unanswered. A start that was waiting then
    // waits for this process to end and takes over: a window that is closing is never
    // summoned.
    void stop();

signals:
    // startupId: the later start's launch identifier (DESKTOP_STARTUP_ID), or empty.
    void summoned(const QByteArray &startupId);

private:
    class Connection;

    void acceptConnections();
    void readRequest(Connection *connection);
    void drop(Connection *connection);

    int m_listeningSocket = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    QList<Connection *> m_connections;
};

} // namespace Tarvolin
