// SPDX-License-Identifier: GPL-3.0-or-later
// The one-window rule before any window exists: where the lock and the socket live, who
// gets the lock whatever the environment, what the lock file says, and what a later start
// finds when the holder answers, ends, hangs, was killed, or another user interferes.
#include "instance/singleinstance.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Plays starts of the program against one folder and checks the role each gets, the text of the
// lock file and the launch ids a window receives. init makes fresh folders and paths before a
// test; the test then calls claimOrSummon with one InstanceClaim for the holder and another for
// the later start. While the later start waits, answerSummons acts as the window on a second
// thread, or a forked child acts as a holder, a rival start or another user. The thread is joined
// before its ids are read. A flock defined here can make one folder refuse locks.
extern char **environ;

// Locks on the files under this folder fail as on a network file system without locks;
// empty for none. The library's calls of flock come here before the C library's.
static char noLocksUnder[PATH_MAX] = {};

// Finds the path behind the descriptor through /proc/self/fd and fails with ENOLCK when it begins
// with noLocksUnder; other calls go on to the C library. With "/t/1/files/" set, a lock on
// /t/1/files/.tarvolin.lock fails, while one on a file in /t/1/tmp works as usual.
extern "C" int flock(int fd, int operation)
{
    if (noLocksUnder[0]) {
        char link[64];
        char target[PATH_MAX] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        // readlink writes no terminating NUL. The zeroed buffer and the one byte held back make
        // target a proper string for strncmp.
        const ssize_t length = readlink(link, target, sizeof target - 1);
        if (length > 0 && std::strncmp(target, noLocksUnder, std::strlen(noLocksUnder)) == 0) {
            errno = ENOLCK;
            return -1;
        }
    }
    // RTLD_NEXT asks for the flock that follows this one in the search order; a plain lookup would
    // find this function again and recurse without end. The static keeps the result for later
    // calls.
    static const auto real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}

using namespace Tarvolin;

// A table column needs a type that Qt's meta-type system knows, and both enums serve as columns
// below.
Q_DECLARE_METATYPE(Tarvolin::SummonRequest)
Q_DECLARE_METATYPE(Tarvolin::StartRole)

namespace {

// Serves as user id and group id alike. The cases that switch to it or give files to it need root
// and are skipped for an ordinary user.
constexpr uid_t OtherUser = 65534;

// Uses lstat, so a symbolic link shows its own bits and not its target's. The mask drops the file
// type: 0100600 becomes 0600. A path that cannot be examined gives 0, which matches neither the
// 0700 nor the 0600 that the tests compare with.
mode_t modeOf(const QString &path)
{
    // The C library has a function named stat too, so the type needs the word struct in front.
    struct stat status
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

bool isRoot()
{
    return geteuid() == 0;
}

// A file that cannot be opened gives a text of its own instead of an empty array, so a comparison
// cannot take it for an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Answers summons on a claimed socket as the running window does, in plain POSIX: every
// request until stopAfterMs passes without one. Returns the ids in the order received.
QByteArrayList answerSummons(int listeningSocket, int stopAfterMs)
{
    QByteArrayList ids;
    for (;;) {
        // The limit starts anew with each poll, so it bounds the pause between requests and not
        // the whole run. With 500, a request that comes after 400 ms keeps the window there until
        // at least 900 ms.
        pollfd entry{listeningSocket, POLLIN, 0};
        if (poll(&entry, 1, stopAfterMs) <= 0)
            return ids;
        const int fd = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        QByteArray received;
        char buffer[64];
        char id[StartupIdSize];
        SummonRequest state = SummonRequest::Incomplete;
        // A stream socket may cut a request anywhere, so the bytes are gathered and the whole text
        // is parsed again after each recv. "summon abc" stays Incomplete until its line end
        // arrives. A peer that closes before that, or sends something Invalid, gets no answer and
        // adds no id.
        while (state == SummonRequest::Incomplete) {
            const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            received.append(buffer, count);
            state = parseSummonRequest(received.constData(),
                                       static_cast<std::size_t>(received.size()), id);
        }
        if (state == SummonRequest::Complete) {
            ids.append(QByteArray(id));
            // The size less one leaves out the terminating NUL. MSG_NOSIGNAL turns a peer that has
            // gone away into an error return; without it SIGPIPE would end the test program.
            send(fd, SummonAnswer, sizeof SummonAnswer - 1, MSG_NOSIGNAL);
        }
        close(fd);
    }
}

// A socket listening at path, or -1.
int listenAt(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave one byte for the NUL, which the zeroed address supplies. On Linux
    // sun_path has 108 bytes, so 107 characters are the most that pass.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Both steps must succeed before a later start can connect: bind makes the name in the file
    // system, listen opens it for connections. A failed socket call ends here too, as bind refuses
    // -1.
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A start in a process of its own that, once it holds the folder, answers until
// answerForMs passes without a summons. Exit status: what the start became.
enum ChildStatus {
    // These values keep clear of 0, of the 1 to 4 with which the children report a failed setup,
    // and of the -1 from exitStatus, so a parent can tell a role from a mishap.
    ChildShowedWindow = 10,
    ChildSummoned = 20,
    ChildNoAnswer = 30,
    ChildRefused = 40
};

// Carries out one whole start in a forked child and turns its role into the exit status, which is
// what the parent reads. It must not return: the child would go on running the parent's remaining
// tests, and its copy of the test object would remove the temporary folder that the parent still
// uses.
[[noreturn]] void runStart(const InstancePaths &paths, int answerForMs, int timeoutMs = 5000)
{
    InstanceClaim claim;
    switch (claimOrSummon(paths, "", timeoutMs, claim)) {
    case StartRole::ShowWindow: {
        const int socket = claim.takeListeningSocket();
        answerSummons(socket, answerForMs);
        close(socket);
        // _exit runs no destructors, so the claim has to be released by hand for this window to
        // end in the orderly way.
        claim.release();
        _exit(ChildShowedWindow);
    }
    case StartRole::Summoned:
    case StartRole::AlreadyRunning:
        _exit(ChildSummoned);
    case StartRole::NoAnswer:
        _exit(ChildNoAnswer);
    // Four roles share one status, so a parent that reads ChildRefused knows that neither a window
    // nor a summons came of the start, but not which of the four it was.
    case StartRole::Refused:
    case StartRole::Unreachable:
    case StartRole::OtherDisplay:
    case StartRole::NoLock:
        _exit(ChildRefused);
    }
    _exit(1);
}

// Waits until the child ends and reaps it. A child ended by a signal, or a pid that cannot be
// waited for, gives -1, which lies outside the 0 to 255 of real exit statuses.
int exitStatus(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestSingleInstance final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    int m_runs = 0;
    QString m_root;
    QString m_runtimeDir;
    // Passed on as the shared base, in the part that /tmp plays on a real system, so a test can
    // change its mode or squat a name in it.
    QString m_fallbackBase;
    // The paths of a start inside the session, worked out anew by init. Tests that need another
    // environment call pathsIn themselves.
    InstancePaths m_paths;

    QString fileFolder() const { return m_root + QStringLiteral("/files"); }
    QByteArray fileFolderName() const { return QFile::encodeName(fileFolder()); }
    QString lockFile() const { return fileFolder() + QStringLiteral("/.tarvolin.lock"); }
    // Spells out the name that the library is expected to use: for user id 1000 it ends in
    // /tarvolin-1000. Nothing is made here, and several tests put something else at this name
    // first.
    QString fallbackFolder() const
    {
        return m_fallbackBase + QStringLiteral("/tarvolin-") + QString::number(geteuid());
    }

    // The paths a start finds in an environment: "runtime" (XDG_RUNTIME_DIR set), "other
    // runtime" (set to another session's folder), "none" (unset: the fallback folder), or
    // "squatted" (unset, and the fallback folder's name taken by a link elsewhere).
    InstancePaths pathsIn(const QString &environment)
    {
        // Stays empty for "none" and "squatted", and is then handed on as nullptr, the way getenv
        // reports a variable that is not set.
        QByteArray runtime;
        if (environment == "runtime")
            runtime = QFile::encodeName(m_runtimeDir);
        else if (environment == "other runtime")
            runtime = QFile::encodeName(m_root + QStringLiteral("/run2"));
        // The link leads to a real folder of this user's, so only its being a link can make it
        // unfit. A second call in the same test finds the link in place and leaves it, which
        // matters where both starts are "squatted".
        if (environment == "squatted" && !QFileInfo(fallbackFolder()).isSymLink()) {
            QDir().mkpath(m_root + QStringLiteral("/elsewhere"));
            QFile::link(m_root + QStringLiteral("/elsewhere"), fallbackFolder());
        }
        InstancePaths paths;
        const QByteArray base = QFile::encodeName(m_fallbackBase);
        // On failure the paths come back zeroed. The check of m_paths.lock[0] in init catches that
        // for the session's paths before a test goes on with an empty lock name.
        if (!findInstancePaths(fileFolderName().constData(),
                               runtime.isEmpty() ? nullptr : runtime.constData(), base.constData(),
                               paths))
            paths = {};
        return paths;
    }

private slots:
    void init()
    {
        QVERIFY(m_temp.isValid());
        // A fresh folder for every test and every row of a table, with a short name: the
        // socket's path must fit a socket address.
        m_root = m_temp.path() + QStringLiteral("/") + QString::number(++m_runs);
        m_runtimeDir = m_root + QStringLiteral("/run");
        m_fallbackBase = m_root + QStringLiteral("/tmp");
        // mkpath leaves the mode to the umask, while a runtime folder that others may enter is
        // passed over. The chmod gives the tests the same start under any umask.
        for (const QString &folder :
             {m_runtimeDir, m_root + QStringLiteral("/run2"), m_fallbackBase, fileFolder()}) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        }
        m_paths = pathsIn(QStringLiteral("runtime"));
        QVERIFY(m_paths.lock[0]);
    }

    // --- where the lock and the socket live -------------------------------------------

    void socketFolder_data()
    {
        // The first word of a setup names the folder that it changes, and socketFolder relies on
        // that: a setup beginning with "fallback" or "base" also takes the runtime folder away, so
        // that the fallback gets its turn. The empty setup changes nothing.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected"); // "runtime", "fallback" or "" (nowhere)

        QTest::newRow("the session's runtime folder") << ""
                                                      << "runtime";
        QTest::newRow("no runtime folder set") << "runtime unset"
                                               << "fallback";
        QTest::newRow("relative runtime folder") << "runtime relative"
                                                 << "fallback";
        QTest::newRow("runtime folder that others may enter") << "runtime 0755"
                                                              << "fallback";
        QTest::newRow("runtime folder missing") << "runtime missing"
                                                << "fallback";
        QTest::newRow("runtime folder too long for a socket address") << "runtime too long"
                                                                      << "fallback";
        // The two folders are treated differently: a runtime folder with 0755 is passed over, but
        // the fallback folder, when it is the user's own, is set to 0700 and used.
        QTest::newRow("own fallback folder that others may enter is narrowed") << "fallback 0755"
                                                                               << "fallback";
        QTest::newRow("fallback folder is a symbolic link") << "fallback link"
                                                            << "";
        QTest::newRow("fallback folder is a file") << "fallback file"
                                                   << "";
        // In a base that all may write to, any user can rename or remove another's folder unless
        // the sticky bit is set. The two base rows differ in that bit alone, 0777 against 1777.
        QTest::newRow("shared base without the sticky bit") << "base 0777"
                                                            << "";
        QTest::newRow("shared base with the sticky bit") << "base 1777"
                                                         << "fallback";
        QTest::newRow("fallback folder made by another user") << "fallback foreign"
                                                              << "";
    }

    // Wherever the socket goes, the lock is the same file in the file folder.
    void socketFolder()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);

        QByteArray runtime = QFile::encodeName(m_runtimeDir);
        const QByteArray base = QFile::encodeName(m_fallbackBase);
        const QByteArray fallback = QFile::encodeName(fallbackFolder());
        if (setup == "runtime unset")
            runtime = QByteArray();
        else if (setup == "runtime relative")
            runtime = "run";
        else if (setup == "runtime 0755")
            QCOMPARE(chmod(runtime.constData(), 0755), 0);
        else if (setup == "runtime missing")
            runtime += "/missing";
        else if (setup == "runtime too long")
            QCOMPARE(mkdir(runtime += "/" + QByteArray(80, 'r'), 0700), 0);
        else if (setup == "fallback 0755")
            QCOMPARE(mkdir(fallback.constData(), 0755), 0);
        // A null array, not just an empty one: the call below tells them apart with isNull and
        // passes nullptr only for a null one.
        if (setup.startsWith("fallback") || setup.startsWith("base"))
            runtime = QByteArray();
        if (setup == "fallback link") {
            QVERIFY(QDir().mkpath(m_temp.filePath("elsewhere")));
            QVERIFY(QFile::link(m_temp.filePath("elsewhere"), fallbackFolder()));
        } else if (setup == "fallback file") {
            QFile file(fallbackFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == "base 0777") {
            QCOMPARE(chmod(base.constData(), 0777), 0);
        } else if (setup == "base 1777") {
            // The leading 1 of 01777 is the sticky bit.
            QCOMPARE(chmod(base.constData(), 01777), 0);
        } else if (setup == "fallback foreign") {
            if (!isRoot())
                QSKIP("only root can make a folder that belongs to another user");
            // The mode is the right 0700, so the owner is the only thing wrong with this folder.
            QCOMPARE(mkdir(fallback.constData(), 0700), 0);
            QCOMPARE(chown(fallback.constData(), OtherUser, OtherUser), 0);
        }

        InstancePaths paths;
        QVERIFY(findInstancePaths(fileFolderName().constData(),
                                  runtime.isNull() ? nullptr : runtime.constData(),
                                  base.constData(), paths));
        QCOMPARE(QFile::decodeName(paths.lock), lockFile());
        // Filled beforehand, so the check for an empty text shows that a failed call clears the
        // buffer and leaves nothing that could pass for a path.
        char socket[InstancePathSize] = "untouched";
        QCOMPARE(prepareSummonSocket(paths, socket), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(socket[0], '\0');
            return;
        }
        const QString folder =
            expected == "runtime" ? m_runtimeDir + QStringLiteral("/tarvolin") : fallbackFolder();
        QCOMPARE(QFileInfo(QFile::decodeName(socket)).path(), folder);
        // By now the folder must exist. In the rows with the runtime folder unset, relative or
        // missing, the test has made no fallback folder, so prepareSummonSocket has made it with
        // this mode; in the "fallback 0755" row it has narrowed the one it found.
        QCOMPARE(modeOf(folder), mode_t(0700));
    }

    // Asks for the paths of a second folder, the first one's name with "2" added, which does not
    // exist: findInstancePaths works out names and does not need the folder. Both lookups have the
    // same runtime folder, so the two socket names can differ only through the file folder.
    void eachFileFolderHasItsOwnLockAndSocket()
    {
        InstancePaths other;
        const QByteArray runtime = QFile::encodeName(m_runtimeDir);
        QVERIFY(findInstancePaths((fileFolderName() + "2").constData(), runtime.constData(),
                                  nullptr, other));
        QCOMPARE(QByteArray(other.lock), fileFolderName() + "2/.tarvolin.lock");
        QVERIFY(QByteArray(other.runtimeSocket) != QByteArray(m_paths.runtimeSocket));
        // A relative folder would mean another place in each working directory, so no lock could
        // be shared through it.
        QVERIFY(!findInstancePaths("relative/program", runtime.constData(), nullptr, other));
        // The root folder ends in a slash already, and the lock's name must not get a second one.
        QVERIFY(findInstancePaths("/", nullptr, nullptr, other));
        QCOMPARE(QByteArray(other.lock), QByteArray("/.tarvolin.lock"));
    }

    // --- what the lock file says ------------------------------------------------------

    void socketPathFromLock_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QByteArray>("socket");

        // A slash and InstancePathSize - 2 letters make InstancePathSize - 1 characters, and the
        // NUL takes the last place. With a size of 10 that would be 1 + 8 = 9 characters and the
        // NUL. The last row adds one letter and no longer fits.
        const QByteArray longest = "/" + QByteArray(InstancePathSize - 2, 's');
        QTest::newRow("a path and its line end")
            << QByteArray("/run/user/1000/tarvolin/0123.socket\n") << true
            << QByteArray("/run/user/1000/tarvolin/0123.socket");
        QTest::newRow("the longest path a socket address holds") << longest + "\n"
                                                                 << true << longest;
        QTest::newRow("nothing written yet") << QByteArray() << false << QByteArray();
        QTest::newRow("a line end alone") << QByteArray("\n") << false << QByteArray();
        // Starts like a good path, but the line end is missing. That is the only sign that the
        // holder finished writing, and a path cut short could name some other place.
        QTest::newRow("a write cut short")
            << QByteArray("/run/user/1000/tar") << false << QByteArray();
        QTest::newRow("a relative path")
            << QByteArray("tarvolin/0123.socket\n") << false << QByteArray();
        QTest::newRow("two lines") << QByteArray("/a.socket\n/b.socket\n") << false << QByteArray();
        // The length is given because a QByteArray made from a plain C string would stop at the
        // NUL and hold just "/a". The twelve bytes are the two before the NUL, the NUL itself, and
        // nine after it with the line end.
        QTest::newRow("a NUL inside") << QByteArray("/a\0b.socket\n", 12) << false << QByteArray();
        QTest::newRow("too long for a socket address") << longest + "s\n" << false << QByteArray();
    }

    void socketPathFromLock()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QFETCH(QByteArray, socket);

        char path[InstancePathSize];
        // Holds no NUL at first, so the comparison with an empty text shows that a refusal, too,
        // puts an end at the start of the buffer.
        std::memset(path, 'x', sizeof path);
        // The test method has the same name and would hide the function, so the namespace is
        // written out.
        QCOMPARE(Tarvolin::socketPathFromLock(text.constData(),
                                              static_cast<std::size_t>(text.size()), path),
                 read);
        QCOMPARE(QByteArray(path), socket);
    }

    void lockFileTellsWhereTheHolderListens()
    {
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        QVERIFY(holder.holdsLock());
        QCOMPARE(QByteArray(holder.socketPath()), QByteArray(m_paths.runtimeSocket));
        // With 0600 other users cannot open the lock file, and so cannot lock it either.
        QCOMPARE(modeOf(lockFile()), mode_t(0600));
        QCOMPARE(QFileInfo(lockFile()).ownerId(), geteuid());
        QCOMPARE(readAll(lockFile()), QByteArray(m_paths.runtimeSocket) + "\n");
        // Others test the lock as the uninstaller does: it is held, exclusively.
        const int probe = open(QFile::encodeName(lockFile()).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(probe >= 0);
        // A flock belongs to the open file and not to the process, so this second open conflicts
        // with the holder's lock although both are in one process. The tests that keep two claims
        // side by side rest on that. A shared lock is refused only beside an exclusive one, so the
        // failure shows which kind is held.
        QCOMPARE(flock(probe, LOCK_SH | LOCK_NB), -1);
        close(probe);
    }

    // The later start connects to whatever the lock file names, as long as a process of
    // this user's listens there: the place of the socket is the holder's, not the reader's.
    void laterStartSummonsWhereTheLockFileSays_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<StartRole>("expected");

        QTest::newRow("own socket where no environment puts one") << "own" << StartRole::Summoned;
        QTest::newRow("nothing written") << "nothing" << StartRole::NoAnswer;
        QTest::newRow("a write cut short") << "cut" << StartRole::NoAnswer;
        QTest::newRow("a socket of another user's") << "foreign" << StartRole::NoAnswer;
    }

    // Builds the holder from bare system calls, so that the lock file can say what a row wants,
    // and then runs one later start against it. That start has no runtime folder in its
    // environment, so it can learn of the socket under /sockets only from the text in the lock
    // file.
    void laterStartSummonsWhereTheLockFileSays()
    {
        QFETCH(QString, written);
        QFETCH(StartRole, expected);

        if (written == "foreign" && !isRoot())
            QSKIP("only root can act as another user");
        // This test holds the lock itself, as a window elsewhere would.
        const int lock =
            open(QFile::encodeName(lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        QCOMPARE(flock(lock, LOCK_EX | LOCK_NB), 0);
        const QString folder = m_root + QStringLiteral("/sockets");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray socketPath = QFile::encodeName(folder + QStringLiteral("/w.socket"));
        int listening = -1;
        pid_t other = -1;
        if (written == "foreign") {
            // Another user's process listens there and answers anything.
            for (QString up = m_root; up.startsWith(m_temp.path()); up = QFileInfo(up).path())
                QCOMPARE(chmod(QFile::encodeName(up).constData(), 0755), 0);
            // The other user makes its socket in this folder and needs write access here. The
            // folders above it need only let it pass, for which 0755 is enough.
            QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0777), 0);
            // The pipe settles the order: the child writes its byte only after bind and listen,
            // and the parent waits for that byte. As the parent closes its own write end first, a
            // child that fails early makes the read return 0 instead of blocking for ever.
            int ready[2];
            QCOMPARE(pipe(ready), 0);
            other = fork();
            QVERIFY(other >= 0);
            if (other == 0) {
                close(ready[0]);
                // The group has to change first: once setuid has given up root, setgid would be
                // refused.
                if (setgid(OtherUser) != 0 || setuid(OtherUser) != 0)
                    _exit(1);
                const int fd = listenAt(socketPath);
                if (fd < 0 || write(ready[1], "y", 1) != 1)
                    _exit(2);
                // Sends the right answer without reading a request, so the words alone would
                // satisfy the later start; the row expects it to turn down the listener for its
                // user. The loop has no way out, and the parent ends it with SIGKILL.
                for (;;) {
                    const int connection = accept(fd, nullptr, nullptr);
                    send(connection, SummonAnswer, sizeof SummonAnswer - 1, MSG_NOSIGNAL);
                    close(connection);
                }
            }
            close(ready[1]);
            char byte = 0;
            QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
            close(ready[0]);
        } else if (written != "nothing") {
            // In the "cut" row the socket listens at the very path that is written. Only the
            // missing line end can then keep the start from finding it.
            listening = listenAt(socketPath);
            QVERIFY(listening >= 0);
        }
        const QByteArray text = written == "nothing" ? QByteArray()
                                : written == "cut"   ? socketPath
                                                     : socketPath + "\n";
        QCOMPARE(write(lock, text.constData(), static_cast<std::size_t>(text.size())),
                 ssize_t(text.size()));

        QByteArrayList ids;
        std::thread window;
        if (listening >= 0)
            window = std::thread([&] { ids = answerSummons(listening, 400); });
        InstanceClaim later;
        // Where an answer comes, 5000 is a ceiling that is not used up. The rows without one get
        // 300, less than the 400 ms for which the window above goes on listening, so the window is
        // not gone before the start gives up.
        const StartRole role = claimOrSummon(pathsIn(QStringLiteral("none")), "id_TIME7",
                                             written == "own" ? 5000 : 300, later);
        // The thread, the child and the descriptors are dealt with before anything is compared. A
        // failing QCOMPARE returns from the function at once, and destroying a thread that was not
        // joined would end the whole program.
        if (window.joinable())
            window.join();
        if (other > 0) {
            kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
        }
        if (listening >= 0)
            close(listening);
        close(lock);
        QCOMPARE(role, expected);
        QVERIFY(!later.holdsLock());
        if (expected == StartRole::Summoned)
            QCOMPARE(ids, QByteArrayList{QByteArray("id_TIME7")});
    }

    // --- the request on the socket ------------------------------------------------------

    void summonRequest_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<SummonRequest>("expected");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("display");

        const QByteArray longest(StartupIdSize - 1, 'x');
        // A colon and DisplayNameSize - 2 digits make one character less than the buffer, which
        // leaves room for the NUL. The "display too long" row adds one digit to it.
        const QByteArray longestDisplay = ":" + QByteArray(DisplayNameSize - 2, '1');
        QTest::newRow("with an id")
            << QByteArray("summon host;1;2_TIME345\n") << SummonRequest::Complete
            << QByteArray("host;1;2_TIME345") << QByteArray();
        QTest::newRow("without an id")
            << QByteArray("summon \n") << SummonRequest::Complete << QByteArray() << QByteArray();
        QTest::newRow("longest id") << "summon " + longest + "\n"
                                    << SummonRequest::Complete << longest << QByteArray();
        QTest::newRow("an id and a display")
            << QByteArray("summon a_TIME1 :61.0\n") << SummonRequest::Complete
            << QByteArray("a_TIME1") << QByteArray(":61.0");
        // The first space ends the word, the second parts the id from the display. With nothing
        // between the two the id is empty and the display is still read.
        QTest::newRow("a display without an id")
            << QByteArray("summon  unix:61\n") << SummonRequest::Complete << QByteArray()
            << QByteArray("unix:61");
        QTest::newRow("longest display")
            << "summon a " + longestDisplay + "\n"
            << SummonRequest::Complete << QByteArray("a") << longestDisplay;
        // A second space promises a display, so an empty one is Invalid. "summon " followed by the
        // line end is Complete, because its only space belongs to the word.
        QTest::newRow("a space without a display")
            << QByteArray("summon a \n") << SummonRequest::Invalid << QByteArray() << QByteArray();
        QTest::newRow("display too long") << "summon a " + longestDisplay + "1\n"
                                          << SummonRequest::Invalid << QByteArray() << QByteArray();
        QTest::newRow("display with a space")
            << QByteArray("summon a :6 1\n") << SummonRequest::Invalid << QByteArray()
            << QByteArray();
        // Incomplete asks the reader to wait for more bytes, Invalid tells it to give up. A text
        // without a line end may still become a good request.
        QTest::newRow("not at its end yet") << QByteArray("summon abc") << SummonRequest::Incomplete
                                            << QByteArray() << QByteArray();
        QTest::newRow("nothing yet")
            << QByteArray() << SummonRequest::Incomplete << QByteArray() << QByteArray();
        QTest::newRow("another command")
            << QByteArray("quit\n") << SummonRequest::Invalid << QByteArray() << QByteArray();
        QTest::newRow("no space after the word")
            << QByteArray("summon\n") << SummonRequest::Invalid << QByteArray() << QByteArray();
        QTest::newRow("id with a control character")
            << QByteArray("summon a\tb\n") << SummonRequest::Invalid << QByteArray()
            << QByteArray();
        QTest::newRow("id with a NUL") << QByteArray("summon a\0b\n", 11) << SummonRequest::Invalid
                                       << QByteArray() << QByteArray();
        QTest::newRow("id beyond ASCII") << QByteArray("summon caf\xc3\xa9\n")
                                         << SummonRequest::Invalid << QByteArray() << QByteArray();
        QTest::newRow("id too long") << "summon " + longest + "x\n"
                                     << SummonRequest::Invalid << QByteArray() << QByteArray();
        // At this length a text without a line end counts as Invalid and no longer as Incomplete,
        // so a reader such as answerSummons stops gathering bytes.
        QTest::newRow("endless line") << QByteArray(SummonRequestLimit, 's')
                                      << SummonRequest::Invalid << QByteArray() << QByteArray();
    }

    void summonRequest()
    {
        QFETCH(QByteArray, data);
        QFETCH(SummonRequest, expected);
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, display);

        char parsed[StartupIdSize] = "untouched";
        char parsedDisplay[DisplayNameSize] = "untouched";
        QCOMPARE(parseSummonRequest(data.constData(), static_cast<std::size_t>(data.size()), parsed,
                                    parsedDisplay),
                 expected);
        // The buffers are compared only for a Complete request. In the other rows the empty id and
        // display just fill the columns and promise nothing about what the parser leaves behind.
        if (expected == SummonRequest::Complete) {
            QCOMPARE(QByteArray(parsed), id);
            QCOMPARE(QByteArray(parsedDisplay), display);
        }
    }

    // --- claiming and summoning ---------------------------------------------------------

    void laterStartSummonsTheHolderWithItsLaunchId_data()
    {
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("received");

        QTest::newRow("launch id")
            << QByteArray("panel-42-host_TIME1234") << QByteArray("panel-42-host_TIME1234");
        QTest::newRow("no launch id") << QByteArray() << QByteArray();
        // An id that the request cannot carry is no reason to fail: the summons goes out without
        // it, and the window receives an empty id.
        QTest::newRow("id with a space is dropped") << QByteArray("a b") << QByteArray();
        // One character more than fits, as the buffer of StartupIdSize bytes needs its last one
        // for the NUL.
        QTest::newRow("id too long is dropped") << QByteArray(StartupIdSize, 'x') << QByteArray();
    }

    void laterStartSummonsTheHolderWithItsLaunchId()
    {
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, received);

        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        QVERIFY(holder.holdsLock());
        // From here on the descriptor is the test's to close; the claim keeps the lock.
        const int socket = holder.takeListeningSocket();
        QVERIFY(socket >= 0);
        QByteArrayList ids;
        // claimOrSummon blocks its caller until the answer comes, so the window has to answer from
        // a thread of its own.
        std::thread window([&] { ids = answerSummons(socket, 500); });

        InstanceClaim later;
        const StartRole role = claimOrSummon(
            m_paths, startupId.isNull() ? nullptr : startupId.constData(), 5000, later);
        // The join returns only after 500 ms without a request. A second summons sent in that time
        // would be in the list as well and break the count of one below.
        window.join();
        close(socket);
        QCOMPARE(role, StartRole::Summoned);
        QVERIFY(!later.holdsLock());
        QCOMPARE(ids.size(), qsizetype(1));
        QCOMPARE(ids.front(), received);
    }

    // A start at login on a folder whose window runs already: it sends that window nothing
    // (a summons would show it), and on a free folder it takes the folder as any start.
    void startThatLeavesTheHolderAloneSendsNothing()
    {
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder, {}, nullptr, HeldLock::LeaveAlone),
                 StartRole::ShowWindow);
        QVERIFY(holder.holdsLock());
        const int socket = holder.takeListeningSocket();
        QVERIFY(socket >= 0);
        QByteArrayList ids;
        // The window listens although nothing should come: a summons sent by mistake would be
        // answered and its id recorded, so the empty list at the end means something.
        std::thread window([&] { ids = answerSummons(socket, 300); });

        InstanceClaim later;
        const StartRole role =
            claimOrSummon(m_paths, nullptr, 5000, later, {}, nullptr, HeldLock::LeaveAlone);
        window.join();
        close(socket);
        QCOMPARE(role, StartRole::AlreadyRunning);
        QVERIFY(!later.holdsLock());
        QVERIFY(ids.isEmpty());
    }

    // su, ssh, cron and some launchers start the program without the session's runtime
    // folder, or with another one: every start on the folder still finds the same lock,
    // and the holder's socket through it.
    void startsInDifferentEnvironmentsFindTheSameWindow_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later");

        QTest::newRow("runtime folder, then none") << "runtime"
                                                   << "none";
        // The holder listens in the fallback folder here, while the later start has a runtime
        // folder of its own. Looking for the socket where its own environment would put it would
        // miss the window.
        QTest::newRow("none, then the runtime folder") << "none"
                                                       << "runtime";
        QTest::newRow("two sessions' runtime folders") << "runtime"
                                                       << "other runtime";
        QTest::newRow("runtime folder, then none with the fallback squatted") << "runtime"
                                                                              << "squatted";
    }

    void startsInDifferentEnvironmentsFindTheSameWindow()
    {
        QFETCH(QString, first);
        QFETCH(QString, later);

        const InstancePaths firstPaths = pathsIn(first);
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(firstPaths, nullptr, 1000, holder), StartRole::ShowWindow);
        const int socket = holder.takeListeningSocket();
        QVERIFY(socket >= 0);
        QByteArrayList ids;
        std::thread window([&] { ids = answerSummons(socket, 500); });

        InstanceClaim laterClaim;
        // The later start's paths are worked out only now, with the holder already up. In the
        // "squatted" row this is the moment when the link takes the fallback folder's name.
        const StartRole role = claimOrSummon(pathsIn(later), "later_TIME5", 5000, laterClaim);
        window.join();
        close(socket);
        QCOMPARE(role, StartRole::Summoned);
        QVERIFY(!laterClaim.holdsLock());
        QCOMPARE(ids, QByteArrayList{QByteArray("later_TIME5")});
    }

    // Another user who took the place of the socket can keep a summons from arriving, but
    // the lock still lets only one window come up; once it closes, the next start shows.
    void squattedSocketFolderNeverGivesTwoWindows_data()
    {
        QTest::addColumn<QString>("setup");

        QTest::newRow("fallback folder is a symbolic link") << "link";
        QTest::newRow("fallback folder is a file") << "file";
        QTest::newRow("fallback folder made by another user") << "foreign";
    }

    // Puts something unfit at the fallback folder's name and leaves the runtime folder unset, so
    // the holder has nowhere to listen but still gets the lock. The claim is on the heap so that
    // reset can end the first window in the middle of the test.
    void squattedSocketFolderNeverGivesTwoWindows()
    {
        QFETCH(QString, setup);

        if (setup == "link") {
            QVERIFY(QDir().mkpath(m_root + QStringLiteral("/elsewhere")));
            QVERIFY(QFile::link(m_root + QStringLiteral("/elsewhere"), fallbackFolder()));
        } else if (setup == "file") {
            QFile file(fallbackFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            if (!isRoot())
                QSKIP("only root can make a folder that belongs to another user");
            const QByteArray fallback = QFile::encodeName(fallbackFolder());
            QCOMPARE(mkdir(fallback.constData(), 0700), 0);
            QCOMPARE(chown(fallback.constData(), OtherUser, OtherUser), 0);
        }
        InstancePaths paths;
        QVERIFY(findInstancePaths(fileFolderName().constData(), nullptr,
                                  QFile::encodeName(m_fallbackBase).constData(), paths));

        auto holder = std::make_unique<InstanceClaim>();
        QCOMPARE(claimOrSummon(paths, nullptr, 1000, *holder), StartRole::ShowWindow);
        QVERIFY(holder->holdsLock());
        // A claim with a lock but no socket says so twice: by an empty path and by -1 for the
        // descriptor.
        QCOMPARE(holder->socketPath()[0], '\0');
        QCOMPARE(holder->takeListeningSocket(), -1);
        // Later starts learn at once that this window cannot be summoned: they hold the
        // keyboard for nothing and wait for no answer.
        QCOMPARE(readAll(lockFile()), QByteArray(NowhereLockText));
        // The limit of a minute is far above what a start should need here, so one that waited for
        // an answer would show as a long stall. The second environment has a good runtime folder,
        // and even so the lock file's text decides.
        for (const QString &environment : {QStringLiteral("none"), QStringLiteral("runtime")}) {
            InstanceClaim later;
            QCOMPARE(claimOrSummon(pathsIn(environment), nullptr, 60000, later),
                     StartRole::Unreachable);
            QVERIFY(!later.holdsLock());
        }
        holder.reset();
        InstanceClaim next;
        // The place of the socket is still taken, yet with the first claim gone the lock is free,
        // and the lock alone decides who shows a window.
        QCOMPARE(claimOrSummon(paths, nullptr, 1000, next), StartRole::ShowWindow);
        QVERIFY(next.holdsLock());
    }

    // Whatever lies at the lock's name that is not a plain file of this user's is left
    // alone and shows no window, however many starts come: it may stand for a window that
    // runs, and writing through it could harm another file.
    void untrustedLockFileShowsNoWindow_data()
    {
        QTest::addColumn<QString>("setup");

        QTest::newRow("symbolic link to a file of ours") << "link";
        QTest::newRow("symbolic link to nothing") << "dangling link";
        QTest::newRow("second name of a file of ours") << "hard link";
        QTest::newRow("folder") << "folder";
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("file of another user") << "foreign";
    }

    void untrustedLockFileShowsNoWindow()
    {
        QFETCH(QString, setup);

        const QByteArray lock = QFile::encodeName(lockFile());
        // The link and the hard link lead to this file. Its text is compared at the end to show
        // that no start wrote through the lock's name or emptied the file.
        const QString target = m_root + QStringLiteral("/precious");
        const QByteArray precious("keep me\n");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(precious), qint64(precious.size()));
        }
        if (setup == "link") {
            QVERIFY(QFile::link(target, lockFile()));
        } else if (setup == "dangling link") {
            QVERIFY(QFile::link(m_root + QStringLiteral("/nothing"), lockFile()));
        } else if (setup == "hard link") {
            // By type and owner this is a plain file of the user's. What gives it away is its link
            // count of 2.
            QCOMPARE(link(QFile::encodeName(target).constData(), lock.constData()), 0);
        } else if (setup == "folder") {
            QCOMPARE(mkdir(lock.constData(), 0700), 0);
        } else if (setup == "fifo") {
            // Opening a named pipe for reading or for writing alone can block until someone opens
            // the other end, so a careless open could hang the start here.
            QCOMPARE(mkfifo(lock.constData(), 0600), 0);
        } else {
            if (!isRoot())
                QSKIP("only root can make a file that belongs to another user");
            QVERIFY(QFile::copy(target, lockFile()));
            // Root may open the file whoever owns it, so the refusal cannot come from a failed
            // open and has to come from a look at the owner.
            QCOMPARE(chown(lock.constData(), OtherUser, OtherUser), 0);
        }

        // The second start finds what the first one left. It is refused again only if the first
        // neither removed nor replaced the thing at the lock's name.
        for (const QString &environment : {QStringLiteral("runtime"), QStringLiteral("none")}) {
            InstanceClaim claim;
            QCOMPARE(claimOrSummon(pathsIn(environment), nullptr, 300, claim), StartRole::Refused);
            QVERIFY(!claim.holdsLock());
        }
        QCOMPARE(readAll(target), precious);
        // Opening a dangling link with O_CREAT would make the file that it points to, so the
        // target must still be missing.
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/nothing")));
    }

    // The uninstaller's flock(1) makes a missing lock file with the usual 0644.
    void ownLockFileWithWiderAccessIsNarrowed()
    {
        {
            QFile file(lockFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Set by hand, as the mode of the file just made depends on the umask.
        QCOMPARE(chmod(QFile::encodeName(lockFile()).constData(), 0644), 0);
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        QVERIFY(holder.holdsLock());
        QCOMPARE(modeOf(lockFile()), mode_t(0600));
    }

    // Nothing can be saved in a folder the user cannot write, so no lock file is needed:
    // the window shows unguarded.
    void unwritableFileFolderShowsTheWindowUnguarded()
    {
        // The permission bits do not hold root back, so the folder would stay writable and the
        // case could not arise.
        if (isRoot())
            QSKIP("root writes any folder");
        // 0500 lets the user read and enter the folder but not make a file in it.
        QCOMPARE(chmod(fileFolderName().constData(), 0500), 0);
        InstanceClaim claim;
        const StartRole role = claimOrSummon(m_paths, nullptr, 300, claim);
        // Restored before the first comparison, which may return from the function: the temporary
        // folder could not be emptied at the end if this one stayed read-only.
        chmod(fileFolderName().constData(), 0700);
        QCOMPARE(role, StartRole::ShowWindow);
        QVERIFY(!claim.holdsLock());
    }

    void releasedClaimLeavesNoFilesAndTheNextStartShowsTheWindow()
    {
        QString socket;
        {
            InstanceClaim claim;
            QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, claim), StartRole::ShowWindow);
            // The path is copied while the claim lives, since it is checked after the end of the
            // block has destroyed the claim. The listening socket is not taken here, so it goes
            // down with the claim as well.
            socket = QFile::decodeName(claim.socketPath());
            QVERIFY(QFileInfo::exists(socket));
            QVERIFY(QFileInfo::exists(lockFile()));
        }
        QVERIFY(!QFileInfo::exists(socket));
        QVERIFY(!QFileInfo::exists(lockFile()));
        InstanceClaim next;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, next), StartRole::ShowWindow);
    }

    // The killed holder's lock file stays, naming its socket; a start in another
    // environment takes it over, says where it listens itself, and is found there.
    void staleLockFileOfAKilledHolderIsTakenOver()
    {
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t holder = fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            InstanceClaim claim;
            const bool claimed =
                claimOrSummon(m_paths, nullptr, 1000, claim) == StartRole::ShowWindow;
            // The child reports by a byte and does not use the test macros: a failing one would
            // return into the child's copy of the test runner, which would carry on with the other
            // tests.
            const char result = claimed ? 'y' : 'n';
            if (write(ready[1], &result, 1) != 1)
                _exit(1);
            // Holds the claim until the parent's SIGKILL, so no destructor and no release gets to
            // run.
            pause();
            _exit(0);
        }
        close(ready[1]);
        char result = 0;
        QCOMPARE(read(ready[0], &result, 1), ssize_t(1));
        close(ready[0]);
        QCOMPARE(result, 'y');
        QCOMPARE(kill(holder, SIGKILL), 0);
        // Once waitpid returns, the kernel has closed the child's descriptors and dropped its
        // flock. Without this wait the next start could still find the lock held.
        QCOMPARE(waitpid(holder, nullptr, 0), holder);
        QCOMPARE(readAll(lockFile()), QByteArray(m_paths.runtimeSocket) + "\n");
        QVERIFY(QFileInfo::exists(QFile::decodeName(m_paths.runtimeSocket)));

        const InstancePaths fallback = pathsIn(QStringLiteral("none"));
        InstanceClaim next;
        QCOMPARE(claimOrSummon(fallback, nullptr, 2000, next), StartRole::ShowWindow);
        QVERIFY(next.holdsLock());
        QCOMPARE(QByteArray(next.socketPath()), QByteArray(fallback.fallbackSocket));
        // The whole file is compared, so the new path must have replaced the old one: a piece left
        // over from a longer old text would show here.
        QCOMPARE(readAll(lockFile()), QByteArray(fallback.fallbackSocket) + "\n");
        const int socket = next.takeListeningSocket();
        QVERIFY(socket >= 0);
        QByteArrayList ids;
        std::thread window([&] { ids = answerSummons(socket, 500); });
        InstanceClaim later;
        // This start's own paths name the dead holder's runtime socket. It reaches the new window
        // only by going where the lock file points now, into the fallback folder.
        const StartRole role = claimOrSummon(m_paths, "after_TIME1", 5000, later);
        window.join();
        close(socket);
        QCOMPARE(role, StartRole::Summoned);
        QCOMPARE(ids, QByteArrayList{QByteArray("after_TIME1")});
    }

    // A browser that the window started outlives it: it must not keep the lock or the
    // socket, or no window could start again until the browser ends.
    void programsStartedByTheWindowDoNotInheritTheLock()
    {
        int spawned[2];
        QCOMPARE(pipe(spawned), 0);
        const pid_t holder = fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            InstanceClaim claim;
            if (claimOrSummon(m_paths, nullptr, 1000, claim) != StartRole::ShowWindow)
                _exit(1);
            pid_t sleeper = 0;
            // argv takes pointers to writable characters, so the words are arrays and not string
            // literals.
            char sleep[] = "sleep";
            char seconds[] = "30";
            char *argv[] = {sleep, seconds, nullptr};
            if (posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ) != 0 ||
                write(spawned[1], &sleeper, sizeof sleeper) != sizeof sleeper)
                _exit(1);
            // Ends as if killed: nothing is released.
            _exit(0);
        }
        close(spawned[1]);
        pid_t sleeper = 0;
        // Reads the bytes of the pid and does not wait for the end of the pipe: sleep inherits the
        // write end and would keep it open for its 30 seconds.
        const ssize_t count = read(spawned[0], &sleeper, sizeof sleeper);
        close(spawned[0]);
        // Waits for the holder's end, so that from here on only the sleeper could still keep the
        // lock.
        QCOMPARE(exitStatus(holder), 0);
        QCOMPARE(count, ssize_t(sizeof sleeper));

        InstanceClaim next;
        // A flock lasts until the last descriptor of that open file is closed, so one inherited by
        // the sleeper would keep the folder taken and this start would not get ShowWindow.
        const StartRole role = claimOrSummon(m_paths, nullptr, 300, next);
        // Comes before the check, so that a failed one leaves no sleeper behind.
        kill(sleeper, SIGKILL);
        QCOMPARE(role, StartRole::ShowWindow);
    }

    // Starts at the same moment, half of them without the runtime folder.
    void startsAtOnceGiveOneWindow()
    {
        constexpr int Starts = 6;
        // Used as a starting gate through which no byte passes: read blocks in each child until
        // the last write end is closed and then returns 0 in all of them. A child must first close
        // the write end that it got from fork, or it would hold the gate shut itself.
        int gate[2];
        QCOMPARE(pipe(gate), 0);
        const InstancePaths fallback = pathsIn(QStringLiteral("none"));
        std::vector<pid_t> children;
        for (int i = 0; i < Starts; ++i) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                close(gate[1]);
                char byte;
                // All go at once when the gate closes.
                while (read(gate[0], &byte, 1) > 0) {
                }
                // Children 1, 3 and 5 start without the runtime folder, 0, 2 and 4 with it. The
                // window stays until 1000 ms pass without a summons; a child so slow that it came
                // after that would find the folder free and show a second window.
                runStart(i % 2 ? fallback : m_paths, 1000);
            }
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);
        int windows = 0;
        int summoned = 0;
        for (const pid_t child : children) {
            const int status = exitStatus(child);
            // A comparison counts as 0 or 1. A child that ended in some other way adds to neither
            // sum, so 1 and 5 together account for all six.
            windows += status == ChildShowedWindow;
            summoned += status == ChildSummoned;
        }
        QCOMPARE(windows, 1);
        QCOMPARE(summoned, Starts - 1);
    }

    void startWaitsForAnEndingHolderAndTakesOver()
    {
        auto holder = std::make_unique<InstanceClaim>();
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, *holder), StartRole::ShowWindow);
        // The holder's window closes: it stops listening, writes its files, then ends.
        close(holder->takeListeningSocket());
        // The policy is named because the default one may put the call off until get, and the wait
        // below would then not time out but report it as deferred. holdsLock is read inside the
        // function, as the claim ends with it and gives the lock back.
        std::future<std::pair<StartRole, bool>> later = std::async(std::launch::async, [this] {
            InstanceClaim next;
            const StartRole role = claimOrSummon(m_paths, nullptr, 5000, next);
            return std::make_pair(role, next.holdsLock());
        });
        // While the holder writes, the later start waits: a pause for an end that must not
        // come.
        QVERIFY(later.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout);
        // Releases the lock, the one thing that the later start still waits for; its window's
        // socket has been closed since the start of the test.
        holder.reset();
        const auto [role, holdsLock] = later.get();
        QCOMPARE(role, StartRole::ShowWindow);
        QVERIFY(holdsLock);
    }

    // On a file system whose flock fails, a lock of the user's own in the fallback folder,
    // named after the file folder, stands in for the folder's: whatever the later
    // start's environment, it finds the first window. Without that folder no window comes
    // up at all, for it could be a second one.
    void folderWithoutLocksStillGivesOneWindow_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later");
        QTest::addColumn<StartRole>("firstRole");
        QTest::addColumn<StartRole>("laterRole");

        QTest::newRow("two starts in the session")
            << "runtime"
            << "runtime" << StartRole::ShowWindow << StartRole::Summoned;
        QTest::newRow("a start without the runtime folder after one with it")
            << "runtime"
            << "none" << StartRole::ShowWindow << StartRole::Summoned;
        QTest::newRow("the fallback folder squatted")
            << "squatted"
            << "squatted" << StartRole::NoLock << StartRole::NoLock;
    }

    void folderWithoutLocksStillGivesOneWindow()
    {
        QFETCH(QString, first);
        QFETCH(QString, later);
        QFETCH(StartRole, firstRole);
        QFETCH(StartRole, laterRole);

        // The slash at the end keeps the failure to what lies in the folder. Without it
        // "/t/1/files" would also match a file in "/t/1/files2".
        std::snprintf(noLocksUnder, sizeof noLocksUnder, "%s/", fileFolderName().constData());
        // A failing comparison leaves the function early. The guard clears the setting on that way
        // out too, so later tests get working locks.
        const auto noMoreFailures = qScopeGuard([] { noLocksUnder[0] = '\0'; });
        const InstancePaths firstPaths = pathsIn(first);
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(firstPaths, nullptr, 1000, holder), firstRole);
        // Gives -1 when the first start got no lock. The thread then does nothing and there is
        // nothing to close.
        const int socket = holder.takeListeningSocket();
        QCOMPARE(holder.holdsLock(), firstRole == StartRole::ShowWindow);
        QByteArrayList ids;
        std::thread window([&] {
            if (socket >= 0)
                ids = answerSummons(socket, 500);
        });
        InstanceClaim laterClaim;
        const StartRole role = claimOrSummon(pathsIn(later), "later_TIME6", 5000, laterClaim);
        window.join();
        if (socket >= 0)
            close(socket);
        QCOMPARE(role, laterRole);
        QVERIFY(!laterClaim.holdsLock());
        QCOMPARE(ids.size(), laterRole == StartRole::Summoned ? 1 : 0);
        // The stand-in lock goes with its window.
        holder.release();
        QVERIFY(QDir(fallbackFolder()).entryList({QStringLiteral("*.lock")}).isEmpty());
    }

    // The holder listens but nobody accepts. The kernel still completes the connection, so the
    // later start gets through, hears nothing, and gives up after its 300 ms; the lock stays with
    // the holder throughout.
    void holderThatNeverAnswersGivesNoAnswer()
    {
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        InstanceClaim later;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 300, later), StartRole::NoAnswer);
        QVERIFY(!later.holdsLock());
    }

    // Another user on the machine reaches neither the socket nor the lock file, and what
    // that user's start does keeps no start of ours from summoning the window.
    void anotherUserCanNeitherSummonNorBlock()
    {
        if (!isRoot())
            QSKIP("only root can act as another user");
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        const int listening = holder.takeListeningSocket();
        const QByteArray runtime = QFile::encodeName(m_runtimeDir);
        // The other user's shared base: anyone may write to it, as to /tmp.
        const QByteArray base = QFile::encodeName(m_temp.filePath("shared"));
        QVERIFY(QDir().mkpath(QString::fromLatin1(base)));
        QCOMPARE(chmod(base.constData(), 01777), 0);
        // Lets the other user pass through all folders down to the file folder, so what stops it
        // at the lock file is that file's own mode. The runtime folder is not on this way and
        // keeps its 0700, which guards the socket.
        for (QString up = fileFolder(); up.startsWith(m_temp.path()); up = QFileInfo(up).path())
            QCOMPARE(chmod(QFile::encodeName(up).constData(), 0755), 0);

        const pid_t other = fork();
        QVERIFY(other >= 0);
        if (other == 0) {
            if (setgid(OtherUser) != 0 || setuid(OtherUser) != 0)
                _exit(1);
            // Straight at the holder's socket: the folder keeps it out.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, m_paths.runtimeSocket, sizeof m_paths.runtimeSocket);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            // The two colons pick the system call; inside this class the plain name would find
            // QObject::connect.
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                _exit(2);
            // The lock file cannot be opened, so it cannot be locked.
            if (open(QFile::encodeName(lockFile()).constData(), O_RDONLY) >= 0)
                _exit(3);
            // Its own start on the folder, with the same runtime folder, which is not its own.
            InstancePaths paths;
            if (!findInstancePaths(fileFolderName().constData(), runtime.constData(),
                                   base.constData(), paths))
                _exit(4);
            // The exits 1 to 4 above tell the parent which step went wrong. The expected end is
            // ChildRefused, reached through the other user's own claimOrSummon.
            runStart(paths, 0, 300);
        }
        QCOMPARE(exitStatus(other), int(ChildRefused));

        QByteArrayList ids;
        // The window starts answering only now, after the other user's attempts, so the summons
        // that follows shows that they left the holder's lock file and socket in working order.
        std::thread window([&] { ids = answerSummons(listening, 500); });
        InstanceClaim later;
        const StartRole role = claimOrSummon(m_paths, "ours_TIME2", 5000, later);
        window.join();
        close(listening);
        QCOMPARE(role, StartRole::Summoned);
        QCOMPARE(ids, QByteArrayList{QByteArray("ours_TIME2")});
    }
};

// Makes no application object: the tests use plain threads, processes and sockets and need no
// event loop.
QTEST_APPLESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
