// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace Tarvolin {

// The signals with which the desktop session, a service manager or a terminal ask the
// program to end (SIGTERM, SIGHUP, SIGINT), delivered to the event loop as
// endRequested. The signal handler only writes the signal's number to a pipe that the
// event loop reads; whatever the program does about it runs in the event loop, so a
// second signal never interrupts it. The handlers stay installed until the process ends
// and keep its exit status: a signal that comes after this object is gone is dropped. A
// signal that was ignored when the program started (nohup, a background job's SIGINT)
// stays ignored. One object at a time.
class TerminationSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether the pipe and the handlers could be set up.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    // signalNumber: the first signal of those that arrived since the last emission.
    void endRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

// Runs an action if the process exits while this object lives: a library that calls
// exit() from inside the event loop (Qt when the X server goes away, Xlib's default
// handler of a lost display) would otherwise end the program without the action. It
// runs at most once, and only when exit() is called on the thread that made this
// object, where the action may touch that thread's objects. One object at a time.
class ActionAtExit final
{
public:
    explicit ActionAtExit(std::function<void()> action);
    ~ActionAtExit();
    ActionAtExit(const ActionAtExit &) = delete;
    ActionAtExit &operator=(const ActionAtExit &) = delete;
};

} // namespace Tarvolin
