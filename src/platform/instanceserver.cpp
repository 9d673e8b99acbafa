// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instanceserver.h"

#include "instance/keyhandover.h"
#include "instance/singleinstance.h"
#include "platform/x11display.h"
#include "platform/x11grabbedkeys.h"
#include "posix/sockets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Tarvolin {

namespace {

// A later start sends its request at once; one that stays silent is given up.
constexpr int RequestTimeoutMs = 1000;
// More at once is no start of this user's: the rest are closed and try again.
constexpr int ConnectionLimit = 8;

// Copies the values out, because the event does not outlive eventFilter while the key may wait in
// m_heldKeys.
TypedKey typedKeyFromEvent(const QKeyEvent &event)
{
    TypedKey typed;
    typed.pressed = event.type() == QEvent::KeyPress;
    typed.key = event.key();
    typed.modifiers = event.modifiers();
    typed.text = event.text();
    typed.keycode = event.nativeScanCode();
    typed.keysym = event.nativeVirtualKey();
    typed.state = event.nativeModifiers();
    return typed;
}

// False as well under a plain QCoreApplication, where the cast gives null.
bool isActiveApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
           QGuiApplication::focusWindow() != nullptr;
}

} // namespace

// One accepted connection and the part of its request read so far.
class InstanceServer::Connection final : public QObject
{
public:
    // The timer starts at once, so a silent connection is limited from the moment it is accepted.
    Connection(int socket, InstanceServer *server)
        : QObject(server)
        , fd(socket)
        , notifier(socket, QSocketNotifier::Read, this)
    {
        timeout.setSingleShot(true);
        timeout.start(RequestTimeoutMs);
    }
    // The descriptor is closed only here; drop() merely shuts it down, so the number cannot be
    // reused while the object still waits for deletion.
    ~Connection() override { close(fd); }
    Q_DISABLE_COPY_MOVE(Connection)

    // A connection brings its request; once the window took it, a start that holds the
    // keyboard waits to be told that the window is active, and then sends its keys.
    enum class Phase { Request, AwaitingActiveWindow, AwaitingKeys };

    const int fd;
    QSocketNotifier notifier;
    QTimer timeout;
    QByteArray received;
    Phase phase = Phase::Request;
    // Makes a second drop() harmless to the count of holds.
    bool dropped = false;
};

InstanceServer::InstanceServer(int listeningSocket, QObject *parent, KeyTranslation translateKeys)
    : QObject(parent)
    , m_translateKeys(translateKeys ? std::move(translateKeys) : KeyTranslation(typedKeysFromGrab))
    , m_listeningSocket(listeningSocket)
{
    m_displayName = applicationDisplayName();
    if (m_listeningSocket < 0)
        return;
    m_listenNotifier = new QSocketNotifier(m_listeningSocket, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this,
            &InstanceServer::acceptConnections);
    // Without a GUI application no focus change is reported, and a waiting start is told by its
    // timeout instead.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::focusWindowChanged, this,
                &InstanceServer::noticeActiveWindow);
    }
}

InstanceServer::~InstanceServer()
{
    stop();
}

// May be called again, as the destructor does: the notifier is then null, the socket -1 and the
// list empty.
void InstanceServer::stop()
{
    if (m_listenNotifier) {
        // Disabled before the socket closes, so that it never watches a closed descriptor.
        m_listenNotifier->setEnabled(false);
        m_listenNotifier->deleteLater();
        m_listenNotifier = nullptr;
    }
    if (m_listeningSocket >= 0)
        close(m_listeningSocket);
    m_listeningSocket = -1;
    // A copy, because drop() removes each connection from m_connections.
    const QList<Connection *> open = m_connections;
    for (Connection *connection : open)
        drop(connection);
}

// Takes every waiting connection in one go; the non-blocking socket ends the loop with an error
// once none is left.
void InstanceServer::acceptConnections()
{
    for (;;) {
        const int fd = accept4(m_listeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up says nothing about the next one in the
            // queue.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // With eight connections open, the ninth is closed without an answer.
        if (m_connections.size() >= ConnectionLimit || !isSameUser(fd)) {
            close(fd);
            continue;
        }
        auto *connection = new Connection(fd, this);
        m_connections.append(connection);
        connect(&connection->notifier, &QSocketNotifier::activated, this,
                [this, connection] { readRequest(connection); });
        // What the timeout means depends on the phase: a start waiting for the window is told to
        // go on anyway, while one that owes a request or its keys is dropped.
        connect(&connection->timeout, &QTimer::timeout, this, [this, connection] {
            if (connection->phase == Connection::Phase::AwaitingActiveWindow)
                tellWindowActive(connection);
            else
                drop(connection);
        });
    }
}

// Reads until the socket is empty or the connection is dropped. The phase decides whether the
// bytes belong to the request or to the line of keys.
void InstanceServer::readRequest(Connection *connection)
{
    char buffer[SummonRequestLimit];
    for (;;) {
        const ssize_t count = recv(connection->fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return;
        // A start without keys closes once answered.
        if (count <= 0 || connection->phase == Connection::Phase::AwaitingActiveWindow) {
            // Bytes sent in this phase end the connection too: keys may come only after the
            // notice.
            drop(connection);
            return;
        }
        // A line may arrive in pieces, so the whole of what has come so far is parsed each time.
        connection->received.append(buffer, count);
        if (connection->phase == Connection::Phase::AwaitingKeys) {
            if (readTypedKeys(connection))
                return;
            continue;
        }
        char startupId[StartupIdSize];
        char display[DisplayNameSize];
        switch (parseSummonRequest(connection->received.constData(),
                                   static_cast<std::size_t>(connection->received.size()), startupId,
                                   display)) {
        case SummonRequest::Incomplete:
            continue;
        case SummonRequest::Invalid:
            drop(connection);
            return;
        case SummonRequest::Complete:
            if (!m_displayName.isEmpty() && !isSameDisplay(m_displayName.constData(), display)) {
                // The size less one leaves out the terminating zero. The flags turn a closed peer
                // into an error instead of SIGPIPE and keep a full buffer from blocking the event
                // loop.
                send(connection->fd, OtherDisplayAnswer, sizeof OtherDisplayAnswer - 1,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
                drop(connection);
                return;
            }
            // From now on the keys typed into the window wait for those the start holds.
            holdKeys();
            // Belongs with holdKeys(): drop() takes any phase but Request to mean a hold that must
            // be released.
            connection->phase = Connection::Phase::AwaitingActiveWindow;
            // The same buffer collects the line of keys next.
            connection->received.clear();
            emit summoned(QByteArray(startupId));
            send(connection->fd, SummonAnswer, sizeof SummonAnswer - 1,
                 MSG_NOSIGNAL | MSG_DONTWAIT);
            connection->timeout.start(ActivationWaitMs);
            // If the window is active already, no focus change may follow to trigger the notice.
            if (isActiveApplication())
                tellWindowActive(connection);
            return;
        }
    }
}

// True means the connection is finished and dropped, so the caller must stop reading; false means
// the line needs more bytes.
bool InstanceServer::readTypedKeys(Connection *connection)
{
    std::vector<GrabbedKey> keys(TypedKeysLimit);
    std::size_t count = 0;
    switch (parseTypedKeysLine(connection->received.constData(),
                               static_cast<std::size_t>(connection->received.size()), keys.data(),
                               count)) {
    case TypedKeysLine::Incomplete:
        return false;
    case TypedKeysLine::Invalid:
        drop(connection);
        return true;
    case TypedKeysLine::Complete:
        break;
    }
    // Set back before the release, so that drop() does not release the same hold again and leave
    // m_keysAwaited one too low.
    connection->phase = Connection::Phase::Request;
    releaseKeys(m_translateKeys(keys.data(), count));
    drop(connection);
    return true;
}

// Focus changes also report that no window has the focus, which tells the starts nothing.
void InstanceServer::noticeActiveWindow()
{
    if (!isActiveApplication())
        return;
    const QList<Connection *> open = m_connections;
    for (Connection *connection : open) {
        if (connection->phase == Connection::Phase::AwaitingActiveWindow)
            tellWindowActive(connection);
    }
}

// The phase moves on first, so each start is told once, whether by focus or by timeout. The timer
// then allows the keys a time of their own.
void InstanceServer::tellWindowActive(Connection *connection)
{
    connection->phase = Connection::Phase::AwaitingKeys;
    send(connection->fd, WindowActiveNotice, sizeof WindowActiveNotice - 1,
         MSG_NOSIGNAL | MSG_DONTWAIT);
    connection->timeout.start(RequestTimeoutMs);
}

// Counts the holds; the first installs the filter on the application object, where it sees events
// before their receivers do.
void InstanceServer::holdKeys()
{
    if (m_keysAwaited++ == 0)
        QCoreApplication::instance()->installEventFilter(this);
}

// Ends one hold and must match one holdKeys(). With two starts waiting, the first one's keys go
// out at once, while those held from the window stay until the second is done.
void InstanceServer::releaseKeys(const QList<TypedKey> &typedFirst)
{
    QList<TypedKey> keys = typedFirst;
    if (--m_keysAwaited == 0) {
        QCoreApplication::instance()->removeEventFilter(this);
        // "ab" from the start and "c" held here go out as "abc".
        keys += m_heldKeys;
        m_heldKeys.clear();
    }
    if (!keys.isEmpty())
        emit keysTyped(keys);
}

bool InstanceServer::eventFilter(QObject *watched, QEvent *event)
{
    // Only events from the window system are held; those the program sends itself pass through.
    if (m_keysAwaited > 0 && event->spontaneous()) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as the box's own, so that no shortcut runs ahead of the held keys.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Releases are kept along with presses, in the order they came.
            m_heldKeys.append(typedKeyFromEvent(*static_cast<QKeyEvent *>(event)));
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void InstanceServer::drop(Connection *connection)
{
    if (connection->dropped)
        return;
    connection->dropped = true;
    // The start brought no keys, but its hold must still end, or the window's own keys would stay
    // held back.
    if (connection->phase != Connection::Phase::Request)
        releaseKeys({});
    connection->notifier.setEnabled(false);
    connection->timeout.stop();
    // Tells the other side now, since the descriptor closes only with the later deletion.
    shutdown(connection->fd, SHUT_RDWR);
    m_connections.removeOne(connection);
    // Deleted later: this may run inside the connection's own notifier.
    connection->deleteLater();
}

} // namespace Tarvolin
