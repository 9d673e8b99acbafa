// Times the query box on a long history: one keystroke, from the change of the
// text to the suggestion list holding its new entries, and the full history list
// shown after the start-up load.
#include "benchhistory.h"
#include "benchmain.h"
#include "benchwindow.h"
#include "searchbar/textlistmodel.h"
#include "textfiles/textmatch.h"

#include <QApplication>
#include <QTest>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

constexpr int HistoryEntries = 100000;
constexpr int Runs = 7;

// The window started over one engine and the history, shown.
void startWithHistory(BenchWindow &window, const QStringList &history)
{
    window.writeEngineList({ExampleEngine});
    window.writeHistory(history);
    if (!window.start())
        note("window not exposed");
}

// One pass over the history's upper-case forms, as a vectorised search for a code
// unit that is not there: the least any filter of the whole history can cost.
Figures timeBufferRead(const QStringList &history)
{
    QString upper;
    for (const QString &entry : history)
        appendSimpleUpper(upper, entry);
    QList<double> times;
    qsizetype found = 0;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        found += QStringView(upper).indexOf(QChar(0x0001));
        times.append(millisecondsOf(timer));
    }
    if (found != -21)
        note("unexpected code unit in the history");
    return summarise(times);
}

// The suggestions for part, found entry by entry with ContainsText.
QStringList containingEntries(const QStringList &history, const QString &part)
{
    QStringList entries;
    for (const QString &entry : history) {
        if (ContainsText(entry, part))
            entries.append(entry);
    }
    return entries;
}

void benchKeystrokes(BenchWindow &window, const QStringList &history)
{
    const QStringList queries = {
        QStringLiteral("weather berlin"),
        QStringLiteral("рецепт борща"),
        QStringLiteral("東京 天気 today"),
        QStringLiteral("https://exa"),
        QStringLiteral("the"),
        QStringLiteral("zzz never found"),
    };
    // The widest filter: the three letters with the most suggestions.
    qsizetype widestMatches = -1;
    QString widest;
    bool exact = true;
    for (const QString &query : queries) {
        const QString part = query.left(3);
        TextListModel suggestions;
        suggestions.setMatches(window.form->historyModel(), part);
        exact = exact && suggestions.texts() == containingEntries(history, part);
        if (suggestions.size() > widestMatches) {
            widestMatches = suggestions.size();
            widest = part;
        }
    }

    QueryEdit *box = window.queryBox();
    QList<double> changed;
    QList<double> shown;
    QList<double> widestKeystroke;
    for (int run = 0; run < Runs; ++run) {
        for (const QString &query : queries) {
            window.press("Panel17");
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < query.size(); ++i) {
                QElapsedTimer timer;
                timer.start();
                BenchWindow::type(box, query.mid(i, 1));
                const double toModel = millisecondsOf(timer);
                // The list view lays out and paints the new entries.
                QCoreApplication::processEvents();
                const double toScreen = millisecondsOf(timer);
                if (i < 2)
                    continue;
                changed.append(toModel);
                shown.append(toScreen);
                if (i == 2 && query.left(3) == widest)
                    widestKeystroke.append(toModel);
            }
        }
    }
    const QByteArray widestName = "Typing: widest keystroke (\"" + widest.toUtf8() + "\", " +
                                  QByteArray::number(widestMatches) +
                                  " suggestions), text change to suggestions held";
    const Figures widestFigures = summarise(widestKeystroke);
    report(widestName.toStdString(), widestFigures, 2);
    const Figures bufferRead = timeBufferRead(history);
    inform("Typing: one read of the history's upper-case buffer", bufferRead);
    reportRatio("Typing: widest keystroke / one read of the buffer",
                widestFigures.median / bufferRead.median, 2);
    check("Typing: suggestions are exactly the entries ContainsText finds", exact);
    inform("Typing: any keystroke from the third letter on, to suggestions held",
           summarise(changed));
    inform("Typing: any keystroke from the third letter on, to suggestions painted",
           summarise(shown));

    // The share of the filter itself, by a list that has searched nothing before (a
    // list's own earlier searches would answer at once).
    QList<double> filtered;
    for (int run = 0; run < Runs * 3; ++run) {
        TextListModel scratch;
        QElapsedTimer timer;
        timer.start();
        scratch.setMatches(window.form->historyModel(), widest);
        filtered.append(millisecondsOf(timer));
    }
    inform("Typing: of the widest keystroke, the filter alone", summarise(filtered));
}

void benchHistoryShown(BenchWindow &window, const QStringList &history)
{
    TForm1 &form = *window.form;
    auto *list = window.control<TextListView>("ListBox1");
    const auto clear = [&form, list] {
        form.historyModel().setTexts({});
        list->show();
        QCoreApplication::processEvents();
    };
    report("History: 100,000 entries set and the list painted",
           measure(Runs, clear,
                   [&] {
                       form.historyModel().setTexts(history);
                       list->repaint();
                   }),
           50);
    report("History: start-up sequence with 100,000 entries and the list painted",
           measure(Runs, clear,
                   [&] {
                       window.startUp();
                       list->repaint();
                   }),
           50);
    if (form.historyModel().size() != HistoryEntries)
        note("unexpected history size");
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    const QStringList history = makeHistory(HistoryEntries);
    qint64 characters = 0;
    for (const QString &entry : history)
        characters += entry.size();
    std::fprintf(stderr, "history: %d entries, %.1f characters on average\n", HistoryEntries,
                 static_cast<double>(characters) / HistoryEntries);

    BenchWindow window;
    startWithHistory(window, history);
    benchKeystrokes(window, history);
    benchHistoryShown(window, history);
    return 0;
}
