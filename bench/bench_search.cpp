// Times the query box on a long history: one keystroke, from the change of the
// text to the suggestion list holding its new entries, and the full history list
// shown after the start-up load.
#include "benchmain.h"
#include "common/formfixture.h"
#include "searchbar/textlistmodel.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

constexpr int HistoryEntries = 100000;
constexpr int Runs = 7;

// Queries as people type them, in several scripts, about 30 characters on average.
QStringList makeHistory(int count)
{
    const QStringList words = {
        "weather",
        "berlin",
        "recipe",
        "apple",
        "pie",
        "train",
        "timetable",
        "how to",
        "install",
        "linux",
        "python",
        "error",
        "cheap",
        "flights",
        "london",
        "news",
        "today",
        "football",
        "results",
        "translate",
        "german",
        "english",
        "best",
        "laptop",
        "2024",
        "review",
        "Straße",
        "Müller",
        "Größe",
        "Übersetzung",
        "café",
        "crème",
        "brûlée",
        "niño",
        "año",
        "погода",
        "москва",
        "рецепт",
        "борща",
        "купить",
        "билеты",
        "новости",
        "Київ",
        "καιρός",
        "Αθήνα",
        "東京",
        "天気",
        "ラーメン",
        "北京",
        "地铁",
        "서울",
        "날씨",
        "example.com",
        "www.example.org",
        "https://example.net/a?b=c",
        "wiki",
        "github",
        "qt6",
        "QListView",
    };
    QRandomGenerator random(20240607);
    QStringList history;
    history.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int target = 10 + static_cast<int>(random.bounded(41)); // 10..50
        QString entry;
        while (entry.size() < target) {
            if (!entry.isEmpty())
                entry += u' ';
            entry += words.at(random.bounded(static_cast<int>(words.size())));
        }
        history.append(entry);
    }
    return history;
}

// The window started over one engine and the history, shown.
void startWithHistory(FormFixture &window, const QStringList &history)
{
    window.writeEngineList({ExampleEngine});
    window.writeHistory(history);
    if (!window.start(Shown::Exposed))
        std::printf("window not exposed\n");
}

void benchKeystrokes(FormFixture &window)
{
    const QStringList queries = {
        QStringLiteral("weather berlin"),
        QStringLiteral("рецепт борща"),
        QStringLiteral("東京 天気 today"),
        QStringLiteral("https://exa"),
        QStringLiteral("the"),
        QStringLiteral("zzz never found"),
    };
    QueryEdit *box = window.queryBox();
    QList<double> changed;
    QList<double> shown;
    QList<double> thirdLetter;
    for (int run = 0; run < Runs; ++run) {
        for (const QString &query : queries) {
            QTest::mouseClick(window.control(QStringLiteral("Panel17")), Qt::LeftButton);
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < query.size(); ++i) {
                QElapsedTimer timer;
                timer.start();
                FormFixture::typeInto(box, query.mid(i, 1));
                const double toModel = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                // The list view lays out and paints the new entries.
                QCoreApplication::processEvents();
                const double toScreen = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                if (i < 2)
                    continue;
                changed.append(toModel);
                shown.append(toScreen);
                if (i == 2)
                    thirdLetter.append(toModel);
            }
        }
    }
    report("keystroke: text change to suggestions held", summarise(changed), 5);
    report("keystroke: third letter (widest filter) to suggestions held", summarise(thirdLetter),
           5);
    report("keystroke: text change to suggestions painted", summarise(shown), 5);

    // The share of the filter itself, on the widest queries.
    QList<double> filtered;
    TextListModel scratch;
    for (int run = 0; run < Runs; ++run) {
        for (const QString &query : queries) {
            QElapsedTimer timer;
            timer.start();
            scratch.setMatches(window.form->historyModel(), query.left(3));
            filtered.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    report("  of which: suggestions filtered from the history (3 letters)", summarise(filtered), 5);
}

void benchHistoryShown(FormFixture &window, const QStringList &history)
{
    TForm1 &form = *window.form;
    auto *list = window.control<TextListView>(QStringLiteral("ListBox1"));
    const auto clear = [&form, list] {
        form.historyModel().setTexts({});
        list->show();
        QCoreApplication::processEvents();
    };
    report("history: model set to 100,000 entries and list painted",
           measure(Runs, clear,
                   [&] {
                       form.historyModel().setTexts(history);
                       list->repaint();
                   }),
           50);
    report("history: start-up (files read, grid, history) and list painted",
           measure(Runs, clear,
                   [&] {
                       window.startUp();
                       list->repaint();
                   }),
           50);
    if (form.historyModel().size() != HistoryEntries)
        std::printf("unexpected history size %lld\n",
                    static_cast<long long>(form.historyModel().size()));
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
    std::printf("history: %d entries, %.1f characters on average\n", HistoryEntries,
                static_cast<double>(characters) / HistoryEntries);

    FormFixture window;
    startWithHistory(window, history);
    benchKeystrokes(window);
    benchHistoryShown(window, history);
    return 0;
}
