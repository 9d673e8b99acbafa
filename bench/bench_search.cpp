// SPDX-License-Identifier: GPL-3.0-or-later
// Times the query box on a long history: one keystroke, from the change of the
// text to the suggestion list holding its new entries, and the full history list
// shown after the start-up load.
#include "benchhistory.h"
#include "benchmain.h"
#include "common/formfixture.h"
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
void prepare(FormFixture &window, const QStringList &history)
{
    window.writeEngineList({ExampleEngine});
    window.writeHistory(history);
    if (!window.start(Shown::Exposed))
        note("window not exposed");
    if (window.history().size() != history.size() || !window.services.errors.isEmpty())
        note("the history was not read whole");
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

struct KeystrokeFigures
{
    QString widest;
    qsizetype widestMatches = -1;
    bool exact = true;
    QList<double> widestKeystroke;
    QList<double> changed;
    QList<double> shown;
    QList<double> filtered;
};

// The queries typed, and the widest of their first three letters: the one with the
// most suggestions.
const QStringList Queries = {
    QStringLiteral("weather berlin"),
    QStringLiteral("рецепт борща"),
    QStringLiteral("東京 天気 today"),
    QStringLiteral("https://exa"),
    QStringLiteral("the"),
    QStringLiteral("zzz never found"),
};

KeystrokeFigures measureKeystrokes(FormFixture &window, const QStringList &history)
{
    KeystrokeFigures figures;
    for (const QString &query : Queries) {
        const QString part = query.left(3);
        TextListModel suggestions;
        suggestions.setMatches(window.form->historyModel(), part);
        figures.exact = figures.exact && suggestions.texts() == containingEntries(history, part);
        if (suggestions.size() > figures.widestMatches) {
            figures.widestMatches = suggestions.size();
            figures.widest = part;
        }
    }

    QueryEdit *box = window.queryBox();
    for (int run = 0; run < Runs; ++run) {
        for (const QString &query : Queries) {
            QTest::mouseClick(window.clearButton(), Qt::LeftButton);
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < query.size(); ++i) {
                QElapsedTimer timer;
                timer.start();
                FormFixture::typeInto(box, query.mid(i, 1));
                const double toModel = millisecondsOf(timer);
                // The list view lays out and paints the new entries.
                QCoreApplication::processEvents();
                const double toScreen = millisecondsOf(timer);
                if (i < 2)
                    continue;
                figures.changed.append(toModel);
                figures.shown.append(toScreen);
                if (i == 2 && query.left(3) == figures.widest)
                    figures.widestKeystroke.append(toModel);
            }
        }
    }

    // The share of the filter itself, by a list that has searched nothing before (a
    // list's own earlier searches would answer at once).
    for (int run = 0; run < Runs * 3; ++run) {
        TextListModel scratch;
        QElapsedTimer timer;
        timer.start();
        scratch.setMatches(window.form->historyModel(), figures.widest);
        figures.filtered.append(millisecondsOf(timer));
    }
    return figures;
}

void reportKeystrokes(const KeystrokeFigures &figures, const Figures &bufferRead)
{
    const QByteArray widestName = "Typing: widest keystroke (\"" + figures.widest.toUtf8() +
                                  "\", " + QByteArray::number(figures.widestMatches) +
                                  " suggestions), text change to suggestions held";
    const Figures widest = summarise(figures.widestKeystroke);
    report(widestName.toStdString(), widest, 2);
    inform("Typing: one read of the history's upper-case buffer", bufferRead);
    reportRatio("Typing: widest keystroke / one read of the buffer",
                widest.median / bufferRead.median, 2);
    check("Typing: suggestions are exactly the entries ContainsText finds", figures.exact);
    inform("Typing: any keystroke from the third letter on, to suggestions held",
           summarise(figures.changed));
    inform("Typing: any keystroke from the third letter on, to suggestions painted",
           summarise(figures.shown));
    inform("Typing: of the widest keystroke, the filter alone", summarise(figures.filtered));
}

struct HistoryShownFigures
{
    Figures set;
    Figures startUp;
};

HistoryShownFigures measureHistoryShown(FormFixture &window, const QStringList &history)
{
    TForm1 &form = *window.form;
    TextListView *list = window.historyList();
    const auto clear = [&form, list] {
        form.historyModel().setTexts({});
        list->show();
        QCoreApplication::processEvents();
    };
    HistoryShownFigures figures;
    figures.set = measure(Runs, clear, [&] {
        form.historyModel().setTexts(history);
        list->repaint();
    });
    figures.startUp = measure(Runs, clear, [&] {
        window.startUp();
        list->repaint();
    });
    if (form.historyModel().size() != HistoryEntries)
        note("unexpected history size");
    return figures;
}

void reportHistoryShown(const HistoryShownFigures &figures)
{
    report("History: 100,000 entries set and the list painted", figures.set, 50);
    report("History: start-up sequence with 100,000 entries and the list painted", figures.startUp,
           50);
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
    FormFixture window;
    prepare(window, history);

    const KeystrokeFigures keystrokes = measureKeystrokes(window, history);
    const Figures bufferRead = timeBufferRead(history);
    const HistoryShownFigures historyShown = measureHistoryShown(window, history);

    reportKeystrokes(keystrokes, bufferRead);
    reportHistoryShown(historyShown);
    return 0;
}
