// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a run ends when the window is not closed, in one place (SessionEnd, at the end of
// this file): the desktop session's end, the signals that ask the program to end, the
// event loop's end and a lost X display.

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

// Every way a run ends other than the window's close, each led to one of two actions:
// - the desktop session's manager asks for the data (commitDataRequest): save, which
//   writes the files but lets the run go on, since the user may cancel the logout;
// - the event loop ends (aboutToQuit), whether after a close or not: end;
// - a signal asks the program to end (TerminationSignals): endRequested, then end, then
//   the event loop ends (also from inside a modal dialog), with status 0, or 1 when end
//   says the run's files could not all be written;
// - the X server goes away, and Qt or Xlib call exit() inside the event loop
//   (ActionAtExit): end, and the process ends with status 1 at once when it failed.
// end must be safe to run more than once: several ways may come in one run. Made after
// the application; one object at a time.
class SessionEnd final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionEnd)

public:
    // end: true when the run ended with its files written.
    SessionEnd(std::function<void()> save, std::function<bool()> end, QObject *parent = nullptr);
    ~SessionEnd() override;

    // Whether the signals are watched (TerminationSignals::isWatching).
    bool isWatchingSignals() const { return m_signals.isWatching(); }

signals:
    // A signal asked the program to end; sent before end runs.
    void endRequested(int signalNumber);

private:
    void endOnSignal(int signalNumber);

    std::function<void()> m_save;
    std::function<bool()> m_end;
    TerminationSignals m_signals;
    ActionAtExit m_lostDisplay;
};

} // namespace Tarvolin
