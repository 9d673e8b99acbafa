// The one-window rule before any window exists: where the instance files live, who gets
// the lock, and what a later start finds when the holder answers, ends, hangs or was killed.
#include "instance/singleinstance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Plays several starts of the program against each other and checks which one gets the window.
// init() gives every run fresh folders and paths; claimOrSummon() then either claims those paths
// or reaches their holder, whose part is played by this process, a thread or a forked child.
// answerSummons() stands for the running window's side of the socket. Children report through a
// pipe or their exit status, and leave with _exit() so that they never run the parent's clean-up,
// which would delete the shared temporary folder.
extern char **environ;

using namespace Tarvolin;

// Lets the enum be a column of a test table and be fetched from it.
Q_DECLARE_METATYPE(Tarvolin::SummonRequest)

namespace {

// Serves as both user and group id. chown(), setgid() and setuid() take the bare number, so no
// account needs to exist for it.
constexpr uid_t OtherUser = 65534;

// Uses lstat(), so a symbolic link is judged itself and not by its target. The mask drops the file
// type and keeps the permission bits with the sticky bit; a missing path gives 0.
mode_t modeOf(const QString &path)
{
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

// Answers summons on a claimed socket as the running window does, in plain POSIX: every
// request until stopAfterMs passes without one. Returns the ids in the order received.
std::vector<QByteArray> answerSummons(int listeningSocket, int stopAfterMs)
{
    std::vector<QByteArray> ids;
    for (;;) {
        pollfd entry{listeningSocket, POLLIN, 0};
        // The time limit starts anew for each request: with 500, the loop ends 500 ms after the
        // last one. An error ends it as well.
        if (poll(&entry, 1, stopAfterMs) <= 0)
            return ids;
        const int fd = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        QByteArray received;
        char buffer[64];
        char id[StartupIdSize];
        SummonRequest state = SummonRequest::Incomplete;
        // A stream may deliver the request in pieces, so everything received so far is parsed
        // again after each one, until it is complete or invalid. A sender that closes early ends
        // the loop, too.
        while (state == SummonRequest::Incomplete) {
            const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            received.append(buffer, count);
            state = parseSummonRequest(received.constData(),
                                       static_cast<std::size_t>(received.size()), id);
        }
        // An invalid or broken-off request gets no answer and leaves no id, so the ids count the
        // valid summonses only.
        if (state == SummonRequest::Complete) {
            ids.emplace_back(id);
            // The size is reduced by one to leave out the string's closing NUL. MSG_NOSIGNAL keeps
            // a sender that has already gone from ending this process with SIGPIPE.
            send(fd, SummonAnswer, sizeof SummonAnswer - 1, MSG_NOSIGNAL);
        }
        close(fd);
    }
}

// A start in a process of its own that, once it holds the directory, answers until
// answerForMs passes without a summons. Exit status: what the start became.
enum ChildStatus { ChildShowedWindow = 10, ChildSummoned = 20, ChildNoAnswer = 30 };

[[noreturn]] void runStart(const InstancePaths &paths, int answerForMs)
{
    InstanceClaim claim;
    switch (claimOrSummon(paths, "", 5000, claim)) {
    case StartRole::ShowWindow: {
        // Taking the socket hands it over: from here on the caller closes it, not the claim.
        const int socket = claim.takeListeningSocket();
        answerSummons(socket, answerForMs);
        close(socket);
        // Released by hand, because _exit() runs no destructors and the instance files would stay
        // behind.
        claim.release();
        _exit(ChildShowedWindow);
    }
    case StartRole::Summoned:
        _exit(ChildSummoned);
    case StartRole::NoAnswer:
        _exit(ChildNoAnswer);
    }
    // Comes into play only for a value outside the enum; a noreturn function must not return.
    _exit(1);
}

// Blocks until the child ends. A child killed by a signal gives -1, which none of the expected
// statuses equals.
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
    // Numbers the folder of each run: the first test works in 1, the next test or table row in 2.
    int m_runs = 0;
    QString m_runtimeDir;
    QString m_fallbackBase;
    InstancePaths m_paths;

    // This folder is never created. Its path only tells one installed program from another.
    QByteArray programDir() const { return QFile::encodeName(m_temp.filePath("program")); }
    // The folder's name carries the effective user id, so user 1000 gets tarvolin-1000 below the
    // shared base.
    QString fallbackFolder() const
    {
        return m_fallbackBase + QStringLiteral("/tarvolin-") + QString::number(geteuid());
    }

private slots:
    void init()
    {
        QVERIFY(m_temp.isValid());
        // A fresh folder for every test and every row of a table, with a short name: the
        // socket's path must fit a socket address.
        const QString root = m_temp.path() + QStringLiteral("/") + QString::number(++m_runs);
        m_runtimeDir = root + QStringLiteral("/run");
        m_fallbackBase = root + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(m_runtimeDir));
        QVERIFY(QDir().mkpath(m_fallbackBase));
        // mkpath() leaves the mode to the umask, which commonly lets others enter. Such a runtime
        // folder is refused, and m_paths would then lie in the fallback folder.
        QVERIFY(chmod(QFile::encodeName(m_runtimeDir).constData(), 0700) == 0);
        QVERIFY(findInstancePaths(programDir().constData(),
                                  QFile::encodeName(m_runtimeDir).constData(),
                                  QFile::encodeName(m_fallbackBase).constData(), m_paths));
    }

    // --- where the instance files live ------------------------------------------------

    void instanceFolder_data()
    {
        // Words that instanceFolder() turns into one change to the folders; an empty text leaves
        // them as init() made them.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected"); // "runtime", "fallback" or "" (no guard)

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
        // The folder is 80 bytes longer but otherwise in order, so its length alone must rule it
        // out. On Linux a socket address holds a path of 108 bytes, which must also fit the
        // instance folder and the socket's name.
        QTest::newRow("runtime folder too long for a socket address") << "runtime too long"
                                                                      << "fallback";
        QTest::newRow("own fallback folder that others may enter is narrowed") << "fallback 0755"
                                                                               << "fallback";
        QTest::newRow("fallback folder is a symbolic link") << "fallback link"
                                                            << "";
        QTest::newRow("fallback folder is a file") << "fallback file"
                                                   << "";
        // In a folder that anyone may write to, the sticky bit keeps users from renaming or
        // deleting each other's entries. Without it the instance folder could be replaced while in
        // use.
        QTest::newRow("shared base without the sticky bit") << "base 0777"
                                                            << "";
        QTest::newRow("shared base with the sticky bit") << "base 1777"
                                                         << "fallback";
        QTest::newRow("fallback folder made by another user") << "fallback foreign"
                                                              << "";
    }

    void instanceFolder()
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
        // With a usable runtime folder the fallback would not be looked at, so these rows run
        // without one.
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
            QCOMPARE(chmod(base.constData(), 01777), 0);
        } else if (setup == "fallback foreign") {
            // Giving a folder to another user takes root's rights, so elsewhere the row is
            // skipped.
            if (!isRoot())
                QSKIP("only root can make a folder that belongs to another user");
            QCOMPARE(mkdir(fallback.constData(), 0700), 0);
            QCOMPARE(chown(fallback.constData(), OtherUser, OtherUser), 0);
        }

        InstancePaths paths;
        // An unset variable is passed as a null pointer, which is why the row uses a null
        // QByteArray and the test asks isNull().
        const bool found = findInstancePaths(programDir().constData(),
                                             runtime.isNull() ? nullptr : runtime.constData(),
                                             base.constData(), paths);
        QCOMPARE(found, !expected.isEmpty());
        if (!found) {
            // A failed search leaves an empty socket path, even though the caller passed in a
            // structure of its own.
            QCOMPARE(paths.socket[0], '\0');
            return;
        }
        // In the runtime folder the files get a subfolder, as other programs use that folder too.
        // The fallback folder already belongs to this program.
        const QString folder =
            expected == "runtime" ? m_runtimeDir + QStringLiteral("/tarvolin") : fallbackFolder();
        QCOMPARE(QFileInfo(QFile::decodeName(paths.socket)).path(), folder);
        QCOMPARE(QFileInfo(QFile::decodeName(paths.lock)).path(), folder);
        // Holds for each place and each starting mode: a fallback folder found with 0755 must come
        // out as 0700.
        QCOMPARE(modeOf(folder), mode_t(0700));
    }

    void eachProgramDirectoryHasItsOwnFiles()
    {
        InstancePaths same;
        InstancePaths other;
        const QByteArray runtime = QFile::encodeName(m_runtimeDir);
        // No fallback base is given here; a usable runtime folder is enough.
        QVERIFY(findInstancePaths(programDir().constData(), runtime.constData(), nullptr, same));
        QVERIFY(findInstancePaths((programDir() + "2").constData(), runtime.constData(), nullptr,
                                  other));
        QCOMPARE(QByteArray(same.socket), QByteArray(m_paths.socket));
        QCOMPARE(QByteArray(same.lock), QByteArray(m_paths.lock));
        QVERIFY(QByteArray(other.socket) != QByteArray(m_paths.socket));
        QVERIFY(QByteArray(other.lock) != QByteArray(m_paths.lock));
        // A relative path would name different folders depending on where the program is started,
        // so it is refused.
        QVERIFY(!findInstancePaths("relative/program", runtime.constData(), nullptr, other));
    }

    // --- the request on the socket ------------------------------------------------------

    void summonRequest_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<SummonRequest>("expected");
        QTest::addColumn<QByteArray>("id");

        // One byte of the buffer is kept for the closing NUL, so the longest id has StartupIdSize
        // - 1 characters.
        const QByteArray longest(StartupIdSize - 1, 'x');
        QTest::newRow("with an id") << QByteArray("summon host;1;2_TIME345\n")
                                    << SummonRequest::Complete << QByteArray("host;1;2_TIME345");
        // The id may be empty, but the space before it is required: without that space the same
        // line is invalid, as a row below shows.
        QTest::newRow("without an id")
            << QByteArray("summon \n") << SummonRequest::Complete << QByteArray();
        QTest::newRow("longest id") << "summon " + longest + "\n"
                                    << SummonRequest::Complete << longest;
        QTest::newRow("not at its end yet")
            << QByteArray("summon abc") << SummonRequest::Incomplete << QByteArray();
        QTest::newRow("nothing yet") << QByteArray() << SummonRequest::Incomplete << QByteArray();
        QTest::newRow("another command")
            << QByteArray("quit\n") << SummonRequest::Invalid << QByteArray();
        QTest::newRow("no space after the word")
            << QByteArray("summon\n") << SummonRequest::Invalid << QByteArray();
        QTest::newRow("id with a space")
            << QByteArray("summon a b\n") << SummonRequest::Invalid << QByteArray();
        QTest::newRow("id with a control character")
            << QByteArray("summon a\tb\n") << SummonRequest::Invalid << QByteArray();
        // The length is given because the constructor would otherwise stop at the NUL. Six
        // letters, a space, a, NUL, b and the line's end make 11.
        QTest::newRow("id with a NUL")
            << QByteArray("summon a\0b\n", 11) << SummonRequest::Invalid << QByteArray();
        QTest::newRow("id beyond ASCII")
            << QByteArray("summon caf\xc3\xa9\n") << SummonRequest::Invalid << QByteArray();
        QTest::newRow("id too long") << "summon " + longest + "x\n"
                                     << SummonRequest::Invalid << QByteArray();
        // Has no line end, yet must be Invalid and not Incomplete: a reader that goes on while a
        // request is incomplete would otherwise never stop.
        QTest::newRow("endless line")
            << QByteArray(SummonRequestLimit, 's') << SummonRequest::Invalid << QByteArray();
    }

    void summonRequest()
    {
        QFETCH(QByteArray, data);
        QFETCH(SummonRequest, expected);
        QFETCH(QByteArray, id);

        // Filled beforehand so that an empty id has to be written: if the parser left the buffer
        // alone, the row without an id would read back this text.
        char parsed[StartupIdSize] = "untouched";
        QCOMPARE(
            parseSummonRequest(data.constData(), static_cast<std::size_t>(data.size()), parsed),
            expected);
        if (expected == SummonRequest::Complete)
            QCOMPARE(QByteArray(parsed), id);
    }

    // --- claiming and summoning ---------------------------------------------------------

    void laterStartSummonsTheHolderWithItsLaunchId_data()
    {
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("received");

        QTest::newRow("launch id")
            << QByteArray("panel-42-host_TIME1234") << QByteArray("panel-42-host_TIME1234");
        QTest::newRow("no launch id") << QByteArray() << QByteArray();
        // A bad id costs only the id: the holder is still summoned, and receives an empty one.
        QTest::newRow("id with a space is dropped") << QByteArray("a b") << QByteArray();
        QTest::newRow("id too long is dropped") << QByteArray(StartupIdSize, 'x') << QByteArray();
    }

    void laterStartSummonsTheHolderWithItsLaunchId()
    {
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, received);

        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        QVERIFY(holder.holdsLock());
        const int socket = holder.takeListeningSocket();
        QVERIFY(socket >= 0);
        std::vector<QByteArray> ids;
        // claimOrSummon() blocks this thread until it is answered, so the holder's side needs a
        // thread of its own. ids needs no lock, because it is read only after the join.
        std::thread window([&] { ids = answerSummons(socket, 500); });

        InstanceClaim later;
        const StartRole role = claimOrSummon(
            m_paths, startupId.isNull() ? nullptr : startupId.constData(), 5000, later);
        // Joined before the first comparison: a failing QCOMPARE returns from the function, and
        // destroying a thread that is still joinable ends the program.
        window.join();
        close(socket);
        QCOMPARE(role, StartRole::Summoned);
        QVERIFY(!later.holdsLock());
        // One start must send exactly one summons, even though the holder goes on listening for
        // another 500 ms.
        QCOMPARE(ids.size(), std::size_t(1));
        QCOMPARE(ids.front(), received);
    }

    void releasedClaimLeavesNoFilesAndTheNextStartShowsTheWindow()
    {
        {
            // The claim keeps its listening socket here, and leaving the scope is all that
            // releases it.
            InstanceClaim claim;
            QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, claim), StartRole::ShowWindow);
            QVERIFY(QFileInfo::exists(QFile::decodeName(m_paths.socket)));
            QVERIFY(QFileInfo::exists(QFile::decodeName(m_paths.lock)));
        }
        QVERIFY(!QFileInfo::exists(QFile::decodeName(m_paths.socket)));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(m_paths.lock)));
        InstanceClaim next;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, next), StartRole::ShowWindow);
    }

    void killedHolderLeavesNothingThatBlocks()
    {
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t holder = fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            InstanceClaim claim;
            const bool claimed =
                claimOrSummon(m_paths, nullptr, 1000, claim) == StartRole::ShowWindow;
            const char result = claimed ? 'y' : 'n';
            if (write(ready[1], &result, 1) != 1)
                _exit(1);
            // Keeps the claim alive until the parent's signal arrives.
            pause();
            _exit(0);
        }
        // With the parent's own writing end closed, read() returns 0 if the child dies before it
        // reports, instead of waiting forever.
        close(ready[1]);
        char result = 0;
        QCOMPARE(read(ready[0], &result, 1), ssize_t(1));
        close(ready[0]);
        QCOMPARE(result, 'y');
        // SIGKILL cannot be handled, so the child runs no destructor and removes no file.
        QCOMPARE(kill(holder, SIGKILL), 0);
        QCOMPARE(waitpid(holder, nullptr, 0), holder);
        // Its socket and lock files are still there.
        QVERIFY(QFileInfo::exists(QFile::decodeName(m_paths.socket)));
        QVERIFY(QFileInfo::exists(QFile::decodeName(m_paths.lock)));

        InstanceClaim next;
        // The files alone must not count as a holder: the kernel dropped the dead process's lock
        // and closed its socket, so this start can take both over.
        QCOMPARE(claimOrSummon(m_paths, nullptr, 2000, next), StartRole::ShowWindow);
        QVERIFY(next.holdsLock());
        const int socket = next.takeListeningSocket();
        QVERIFY(socket >= 0);
        close(socket);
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
            // Stands for the browser: it lives for 30 seconds, much longer than the rest of the
            // test needs.
            pid_t sleeper = 0;
            char sleep[] = "sleep";
            char seconds[] = "30";
            char *argv[] = {sleep, seconds, nullptr};
            // Without file actions the new program inherits every descriptor that is not marked
            // close-on-exec, which is the very thing under test. Its process id goes to the
            // parent, which must end it.
            if (posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ) != 0 ||
                write(spawned[1], &sleeper, sizeof sleeper) != sizeof sleeper)
                _exit(1);
            // Ends as if killed: nothing is released.
            _exit(0);
        }
        close(spawned[1]);
        pid_t sleeper = 0;
        const ssize_t count = read(spawned[0], &sleeper, sizeof sleeper);
        close(spawned[0]);
        QCOMPARE(exitStatus(holder), 0);
        QCOMPARE(count, ssize_t(sizeof sleeper));

        InstanceClaim next;
        // The sleeper is still running at this point. Had it inherited the lock, this start would
        // wait for 300 ms and get no answer.
        const StartRole role = claimOrSummon(m_paths, nullptr, 300, next);
        // Ended before the comparison, so that a failing check does not leave it behind.
        kill(sleeper, SIGKILL);
        QCOMPARE(role, StartRole::ShowWindow);
    }

    void twoStartsAtOnceGiveOneWindow()
    {
        constexpr int Starts = 6;
        // Nothing is ever written to this pipe. It is the closing of its last writing end that
        // lets all the children go.
        int gate[2];
        QCOMPARE(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < Starts; ++i) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // Each child inherits a writing end of its own. Kept open, it would hold the gate
                // shut for every child.
                close(gate[1]);
                char byte;
                // All go at once when the gate closes.
                while (read(gate[0], &byte, 1) > 0) {
                }
                // The winner answers until a second passes without a summons, which gives the
                // slower starts time to reach it.
                runStart(m_paths, 1000);
            }
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);
        int windows = 0;
        int summoned = 0;
        for (const pid_t child : children) {
            const int status = exitStatus(child);
            // Adds 1 for a match and 0 otherwise. A start without an answer or a crashed child
            // counts as neither, so the two sums must make up all six.
            windows += status == ChildShowedWindow;
            summoned += status == ChildSummoned;
        }
        QCOMPARE(windows, 1);
        QCOMPARE(summoned, Starts - 1);
    }

    void startWaitsForAnEndingHolderAndTakesOver()
    {
        // Held by pointer so that the thread below can end the claim at a moment of its choosing.
        auto holder = std::make_unique<InstanceClaim>();
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, *holder), StartRole::ShowWindow);
        // From here the socket and the lock end separately: the socket closes after 100 ms, the
        // lock goes 200 ms later. In between, a new start can neither summon nor claim, and has to
        // keep trying.
        const int socket = holder->takeListeningSocket();
        // The holder's window closes: it stops listening, writes its files, then ends.
        std::thread ending([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            close(socket);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            holder.reset();
        });
        InstanceClaim next;
        const StartRole role = claimOrSummon(m_paths, nullptr, 5000, next);
        // The thread refers to local variables and must be joined before a failing check can leave
        // the function.
        ending.join();
        QCOMPARE(role, StartRole::ShowWindow);
        QVERIFY(next.holdsLock());
    }

    void holderThatNeverAnswersGivesNoAnswer()
    {
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        InstanceClaim later;
        // The claim still has its listening socket, so a connection can be queued, but nobody
        // accepts it. After 300 ms the start gives up, without taking the lock from a holder that
        // is alive.
        QCOMPARE(claimOrSummon(m_paths, nullptr, 300, later), StartRole::NoAnswer);
        QVERIFY(!later.holdsLock());
    }

    void anotherUserCanNeitherSummonNorBlock()
    {
        if (!isRoot())
            QSKIP("only root can act as another user");
        InstanceClaim holder;
        QCOMPARE(claimOrSummon(m_paths, nullptr, 1000, holder), StartRole::ShowWindow);
        const QByteArray runtime = QFile::encodeName(m_runtimeDir);
        // The other user's shared base: anyone may write to it, as to /tmp.
        const QByteArray base = QFile::encodeName(m_temp.filePath("shared"));
        QVERIFY(QDir().mkpath(QString::fromLatin1(base)));
        QCOMPARE(chmod(base.constData(), 01777), 0);
        // QTemporaryDir makes its folder for the owner only. Opened this far, the other user can
        // reach the shared base, and what keeps it from the socket is the mode of the folders
        // below.
        QCOMPARE(chmod(QFile::encodeName(m_temp.path()).constData(), 0755), 0);

        const pid_t other = fork();
        QVERIFY(other >= 0);
        if (other == 0) {
            // The group goes first: once the user id has changed, the process no longer has the
            // right to change its group.
            if (setgid(OtherUser) != 0 || setuid(OtherUser) != 0)
                _exit(1);
            // Straight at the holder's socket: the folder keeps it out.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Copies the whole array, closing NUL included, which requires that it is no larger
            // than sun_path.
            std::memcpy(address.sun_path, m_paths.socket, sizeof m_paths.socket);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            // The leading colons pick the system call, since QObject has a connect() of its own.
            // Each way to fail has its own exit status: 1 for the change of user, 2 for a
            // connection that succeeds, 3 for no paths.
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                _exit(2);
            // Its own start with the same runtime folder, which is not its own.
            InstancePaths paths;
            if (!findInstancePaths(programDir().constData(), runtime.constData(), base.constData(),
                                   paths))
                _exit(3);
            // With 0 it stops answering at once if no summons is waiting, as nobody else uses this
            // user's paths.
            runStart(paths, 0);
        }
        // The other user gets a window of its own in its fallback folder while the first holder
        // still has its claim.
        QCOMPARE(exitStatus(other), int(ChildShowedWindow));
    }
};

// No application object is made: claiming and summoning need neither Qt's event loop nor a
// display.
QTEST_APPLESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
