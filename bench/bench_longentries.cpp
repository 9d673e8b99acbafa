// SPDX-License-Identifier: GPL-3.0-or-later
// Times the window with very long texts: the start-up with a 50 MB history entry
// against the same history without it, a search and a letter typed with the query box
// full, a letter typed after a paste of a million characters, and the processor time
// the window takes while it sits idle with the box full.
// Usage: bench_longentries [RUNS [idle|search|startup]]
#include "benchmain.h"
#include "common/formfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

// Words of several scripts, so that the text needs several fonts, as real queries do.
QString longText(qsizetype length)
{
    const QString words = QStringLiteral("weather berlin café Straße погода 東京 天気 example ");
    QString text;
    text.reserve(length + words.size());
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

QStringList shortHistory()
{
    QStringList history;
    for (int i = 0; i < 400; ++i)
        history.append(QStringLiteral("query number %1").arg(i));
    return history;
}

// A file folder with one engine and the given history, and a shown window over it.
struct Program
{
    FormFixture window;

    explicit Program(const QStringList &history)
    {
        window.writeEngineList({ExampleEngine});
        window.writeHistory(history);
    }

    void showNewWindow()
    {
        window.createForm();
        if (!window.show(Shown::Exposed))
            note("window not exposed");
        QCoreApplication::processEvents();
    }

    // The started window, active, with the query in the box and the focus there.
    void startWithQuery(const QString &query)
    {
        window.createForm();
        if (!window.start(Shown::Active))
            note("window not active");
        window.queryBox()->setFocus();
        window.queryBox()->setText(query);
        QCoreApplication::processEvents();
    }
};

// What the window shows once the events are handled, the lists painted for sure:
// the offscreen platform may leave a repaint to a later turn of the event loop.
void paintLists(const FormFixture &window)
{
    QCoreApplication::processEvents();
    for (TextListView *list : {window.historyList(), window.suggestionList()})
        list->viewport()->repaint();
}

double processorSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The start-up sequence on a fresh window, until the history list is painted: the
// time it takes, and the processor time it uses (which a busy machine does not
// inflate).
struct StartUpFigures
{
    Figures wall;
    Figures processor;
};

StartUpFigures startUp(const QStringList &history, int runs)
{
    Program program(history);
    QList<double> processor;
    const Figures wall = measure(
        runs, [&program] { program.showNewWindow(); },
        [&program, &processor] {
            const double before = processorSeconds();
            program.window.startUp();
            paintLists(program.window);
            processor.append((processorSeconds() - before) * 1000);
        });
    return {wall, summarise(processor)};
}

void benchStartUp(int runs)
{
    QStringList history = shortHistory();
    const StartUpFigures plain = startUp(history, runs);
    report("Long texts: start-up with 400 entries, read and painted", plain.wall, 1000);
    // 50 MB in the file: 25 million UTF-16 code units, the newest entry.
    history.prepend(longText(25'000'000));
    const StartUpFigures withLong = startUp(history, runs);
    report("Long texts: the same and a 50 MB entry first (1 s more)", withLong.wall,
           plain.wall.median + 1000);
    report("Long texts: processor time of that start-up without the long entry", plain.processor,
           1000);
    report("Long texts: processor time with it (1 s more)", withLong.processor,
           plain.processor.median + 1000);
}

void benchSearch(int runs)
{
    Program program(shortHistory());
    program.startWithQuery(longText(QueryEdit::MaxQueryLength));
    QueryEdit *box = program.window.queryBox();
    report("Long texts: Enter with a full query box (32,767 characters), until painted",
           measure(
               runs, [] { QCoreApplication::processEvents(); },
               [box, &program] {
                   QTest::keyClick(box, Qt::Key_Return);
                   paintLists(program.window);
               }),
           50);
    if (program.window.services.opened.size() != runs)
        note("unexpected number of searches");
    // The longest query the box takes, in several scripts: each letter is laid out,
    // searched for and painted with all of it. Its processor time too, which a busy
    // machine does not stretch.
    QList<double> letterProcessor;
    const auto typeLetter = [box, &letterProcessor] {
        const double before = processorSeconds();
        QTest::keyClick(box, Qt::Key_A);
        box->repaint();
        QCoreApplication::processEvents();
        letterProcessor.append((processorSeconds() - before) * 1000);
    };
    report("Long texts: a letter typed into a full query box, until painted",
           measure(
               runs,
               [box] {
                   box->end(false);
                   box->backspace();
                   QCoreApplication::processEvents();
               },
               typeLetter),
           50);
    report("Long texts: processor time of that letter", summarise(letterProcessor), 50);
    // A paste of a million characters, which the box refuses whole.
    box->clear();
    QGuiApplication::clipboard()->setText(longText(1'000'000));
    QElapsedTimer paste;
    paste.start();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    inform("Long texts: a paste of 1,000,000 characters, refused",
           summarise(QList<double>{millisecondsOf(paste)}));
    report("Long texts: a letter typed after a 1,000,000-character paste, until painted",
           measure(
               runs, [] { QCoreApplication::processEvents(); }, typeLetter),
           50);
}

void benchIdle()
{
    Program program(shortHistory());
    program.startWithQuery(longText(QueryEdit::MaxQueryLength));
    // The cursor blinks a few times before the count starts. The event loop waits
    // as the program's does: QTest::qWait would wake every few milliseconds itself.
    const auto idle = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    idle(2000);
    constexpr int IdleMilliseconds = 10000;
    const double before = processorSeconds();
    QElapsedTimer clock;
    clock.start();
    idle(IdleMilliseconds);
    const double share =
        (processorSeconds() - before) / (static_cast<double>(clock.nsecsElapsed()) / 1e9) * 100;
    printRow("Long texts: idle processor time with a full query box, 10 s", "",
             formatNumber(share) + " %", "", "", "< 1 %", share < 1);
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (only.isEmpty() || only == "idle")
        benchIdle();
    if (only.isEmpty() || only == "search")
        benchSearch(runs);
    if (only.isEmpty() || only == "startup")
        benchStartUp(runs);
    return 0;
}
