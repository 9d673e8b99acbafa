// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard/typedkey.h"
#include "keygrab/keyboardgrab.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <cstddef>
#include <functional>

class QSocketNotifier;

namespace Tarvolin {

// The running window's side of the one-window rule: answers the summons of later starts on
// the same file folder from the event loop. Each connection brings one request line;
// summoned is emitted before the answer goes back, so a later start ends only once the
// window was told. A connection that says nothing for a second, sends something else, or
// comes from another user is closed unanswered. A start on another X display is answered
// that the window is elsewhere, and the window is neither summoned nor typed into.
//
// A later start holds the keyboard until the window it summoned is active, so that what
// the user types meanwhile reaches the window (instance/keyhandover.h): once the window is
// active, or after a second at most, it is told so, and its keys come back as one line.
// Until they have come, or the start has closed the connection, the keys that reach the
// window directly are held back; keysTyped hands on the start's keys and then those.
class InstanceServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceServer)

public:
    // Reads the key events of a start's grab as the window's toolkit would report them.
    using KeyTranslation = std::function<QList<TypedKey>(const GrabbedKey *, std::size_t)>;

    // Takes over listeningSocket, a non-blocking listening Unix socket; -1 answers nothing.
    // translateKeys: through the keymap of the application's X connection unless given.
    explicit InstanceServer(int listeningSocket, QObject *parent = nullptr,
                            KeyTranslation translateKeys = {});
    ~InstanceServer() override;

    // The X display this window is on, as its name ("host:display.screen"): a later start
    // that names another display is told so and does not summon the window. Qt's own X
    // connection's display unless set; empty (any start summons) without one.
    void setDisplayName(const QByteArray &displayName) { m_displayName = displayName; }

    // Closes the socket and every open connection unanswered. A start that was waiting then
    // waits for this process to end and takes over: a window that is closing is never
    // summoned.
    void stop();

signals:
    // startupId: the later start's launch identifier (DESKTOP_STARTUP_ID), or empty.
    void summoned(const QByteArray &startupId);
    // The keys typed since a later start, in order, to be typed into the window.
    void keysTyped(const QList<TypedKey> &keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Connection;

    void acceptConnections();
    void readRequest(Connection *connection);
    bool readTypedKeys(Connection *connection);
    void noticeActiveWindow();
    void tellWindowActive(Connection *connection);
    void drop(Connection *connection);
    void holdKeys();
    void releaseKeys(const QList<TypedKey> &typedFirst);

    KeyTranslation m_translateKeys;
    QByteArray m_displayName;
    int m_listeningSocket = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    QList<Connection *> m_connections;
    // Connections whose keys are still to come, and the keys held back meanwhile.
    int m_keysAwaited = 0;
    QList<TypedKey> m_heldKeys;
};

} // namespace Tarvolin
