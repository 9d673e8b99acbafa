// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/processspawn.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace Tarvolin {
namespace {

// Reaps one child when it ends, then deletes itself. A pidfd becomes readable when its
// process ends, so no signal handler is needed: a handler for SIGCHLD that reaped
// every child would also take those of libraries (libdbus starts one and waits for it).
class ChildReaper final : public QObject
{
public:
    ChildReaper(pid_t pid, QObject *parent)
        : QObject(parent)
        , m_pid(pid)
    {
#ifdef SYS_pidfd_open
        m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
        if (m_pidfd >= 0) {
            m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &ChildReaper::reap);
        } else {
            // Kernels before 5.3 have no pidfd: ask now and then instead.
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, &ChildReaper::reap);
            timer->start(250);
        }
    }

    ~ChildReaper() override
    {
        delete m_notifier;
        if (m_pidfd >= 0)
            close(m_pidfd);
    }

    ChildReaper(const ChildReaper &) = delete;
    ChildReaper &operator=(const ChildReaper &) = delete;

private:
    void reap()
    {
        pid_t ended = 0;
        do {
            ended = waitpid(m_pid, nullptr, WNOHANG);
        } while (ended < 0 && errno == EINTR);
        // 0: still running. Otherwise reaped, or not ours to reap any more.
        if (ended != 0) {
            if (m_notifier)
                m_notifier->setEnabled(false);
            deleteLater();
        }
    }

    pid_t m_pid;
    int m_pidfd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

// The attributes and file actions of a spawn, released when it is done.
class SpawnSetup final
{
public:
    SpawnSetup()
    {
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_init(&m_actions);
        // No signal blocked, and every signal back to its default action (Qt and other
        // libraries may ignore some, SIGPIPE above all); a session of its own, so the
        // browser outlives this program and its terminal, as a detached start did.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(&m_attributes,
                                 static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETSID));
#ifdef __GLIBC__
#if __GLIBC_PREREQ(2, 34)
        // Whatever this program has open stays here, even a descriptor a library opened
        // without close-on-exec.
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
#endif
#endif
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    const posix_spawnattr_t *attributes() const
    {
        return &m_attributes;
    }
    const posix_spawn_file_actions_t *actions() const
    {
        return &m_actions;
    }

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

} // namespace

bool spawnProcess(const QString &program, const QStringList &arguments)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(static_cast<std::size_t>(arguments.size()) + 1);
    encoded.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // posix_spawn returns once the child runs the program (the parent sleeps only
    // until the exec, a fraction of a millisecond), where QProcess::startDetached
    // waits for a double fork to report back: 5 to 8 ms of a frozen window.
    const SpawnSetup setup;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv.front(), setup.actions(), setup.attributes(), argv.data(),
                     environ) != 0)
        return false;
    if (QCoreApplication *application = QCoreApplication::instance())
        new ChildReaper(pid, application);
    return true;
}

} // namespace Tarvolin
