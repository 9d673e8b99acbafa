// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sessionend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <utility>

namespace Tarvolin {
namespace {

constexpr int WatchedSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handlers' pipe to the event loop. Made once and never closed: the handlers stay
// installed to the end of the process, and a write into a pipe that has no reader
// would raise SIGPIPE and kill the program after its files were written.
int signalPipe[2] = {-1, -1};

void writeSignalNumber(int signalNumber)
{
    // Only async-signal-safe calls here. A full pipe already holds a request to end.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool openSignalPipe()
{
    static const bool opened = ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
    return opened;
}

void installHandler(int signalNumber)
{
    struct sigaction current = {};
    if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // A system call that the signal interrupts carries on instead of failing.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (!openSignalPipe())
        return;
    // What an earlier object left unread was not meant for this one.
    readPipe();
    for (const int signalNumber : WatchedSignals)
        installHandler(signalNumber);
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readPipe()
{
    int first = 0;
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(signalPipe[0], bytes, sizeof bytes)) > 0 ||
           (count < 0 && errno == EINTR)) {
        if (count > 0 && first == 0)
            first = bytes[0];
    }
    if (first != 0 && m_notifier)
        emit endRequested(first);
}

namespace {

// The action of the one ActionAtExit alive, and the thread that made it.
struct ExitAction
{
    std::function<void()> action;
    std::thread::id thread;
};
std::atomic<ExitAction *> currentExitAction = nullptr;

void runExitAction()
{
    ExitAction *exitAction = currentExitAction.load();
    if (!exitAction || exitAction->thread != std::this_thread::get_id())
        return;
    const std::unique_ptr<ExitAction> owned(currentExitAction.exchange(nullptr));
    try {
        exitAction->action();
    } catch (...) {
        // Nothing may escape into exit().
    }
}

} // namespace

ActionAtExit::ActionAtExit(std::function<void()> action)
{
    // Registered at the first use, after the libraries loaded so far: exit() runs it
    // before their static objects are destroyed.
    static const bool registered = std::atexit(runExitAction) == 0;
    if (registered)
        currentExitAction = new ExitAction{std::move(action), std::this_thread::get_id()};
}

ActionAtExit::~ActionAtExit()
{
    delete currentExitAction.exchange(nullptr);
}

SessionEnd::SessionEnd(std::function<void()> save, std::function<bool()> end, QObject *parent)
    : QObject(parent)
    , m_save(std::move(save))
    , m_end(std::move(end))
    , m_lostDisplay([this] {
        // The other exit handlers are skipped then, with nothing left for them to do.
        if (!m_end())
            std::_Exit(1);
    })
{
    QCoreApplication *application = QCoreApplication::instance();
    if (auto *guiApplication = qobject_cast<QGuiApplication *>(application))
        connect(guiApplication, &QGuiApplication::commitDataRequest, this, [this] { m_save(); });
    if (application)
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_end(); });
    connect(&m_signals, &TerminationSignals::endRequested, this, &SessionEnd::endOnSignal);
}

SessionEnd::~SessionEnd() = default;

void SessionEnd::endOnSignal(int signalNumber)
{
    emit endRequested(signalNumber);
    QCoreApplication::exit(m_end() ? 0 : 1);
}

} // namespace Tarvolin
