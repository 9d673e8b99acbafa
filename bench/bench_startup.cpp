// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-process start-up, timed from outside as a person sees it: this program starts
// each candidate, watches the X server for the map of its top-level window and, for
// Tarvolin, for the first frame that shows the finished start-up (the layout indicator
// holds its tag and the engine grid is drawn), then ends it and reads its peak
// resident memory. The candidates take turns, so that a slow moment of the machine
// hits all of them alike. Prints one table; the X server must be one that nothing
// else draws on (scripts/bench starts its own Xvfb).
#include "benchhistory.h"
#include "benchoptions.h"
#include "benchtable.h"
#include "benchwatch.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

struct Candidate
{
    std::string label;
    std::vector<std::string> argv;
    std::string stdinPath = "/dev/null";
    // Empty: only the map is timed. Otherwise areas of the window that must hold more
    // than one colour once the content is drawn.
    std::vector<Area> content;
};

struct Sample
{
    double mapped = NAN;
    double content = NAN;
    double peakMegabytes = NAN;
    // Processor time the program used until it was ready: a check on the times
    // above when the machine is busy.
    double cpuUntilReady = NAN;
};

class Watcher
{
public:
    bool ok() const { return m_x.ok(); }

    Sample run(const Candidate &candidate, std::chrono::milliseconds settle)
    {
        Sample sample;
        m_x.drainEvents();
        if (!restoreHistory(candidate.argv.front()))
            return {};
        const Clock::time_point start = Clock::now();
        const pid_t pid = startProgram(candidate.argv, candidate.stdinPath);
        if (pid < 0)
            return sample;
        const char *name = candidate.argv.front().c_str();

        Window window = None;
        Damage damage = None;
        const bool wantsContent = !candidate.content.empty();
        const Clock::time_point deadline = start + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            while (XPending(m_x.display())) {
                XEvent event;
                XNextEvent(m_x.display(), &event);
                if (window == None && m_x.isMapOfMainWindow(event)) {
                    sample.mapped = millisecondsSince(start);
                    window = event.xmap.window;
                    if (wantsContent) {
                        damage = XDamageCreate(m_x.display(), window, XDamageReportNonEmpty);
                        // It may have drawn before the damage was watched.
                        checkContent(window, damage, candidate, start, sample);
                    }
                } else if (m_x.isDamage(event) && damage != None) {
                    checkContent(window, damage, candidate, start, sample);
                }
            }
            if (window != None && (!wantsContent || !std::isnan(sample.content))) {
                sample.cpuUntilReady = cpuMilliseconds(pid);
                break;
            }
            if (hasEnded(pid)) {
                std::fprintf(stderr, "%s ended before it was ready\n", name);
                return sample;
            }
            m_x.pollDisplay(std::chrono::milliseconds(50));
        }
        if (window == None || (wantsContent && std::isnan(sample.content)))
            std::fprintf(stderr, "%s: not ready within 20 s\n", name);

        // Whatever the program does after its first frames counts towards its peak.
        const Clock::time_point settled = Clock::now() + settle;
        while (Clock::now() < settled) {
            m_x.drainEvents();
            m_x.pollDisplay(
                std::chrono::duration_cast<std::chrono::milliseconds>(settled - Clock::now()));
        }
        if (damage != None)
            XDamageDestroy(m_x.display(), damage);
        sample.peakMegabytes = peakMegabytes(pid);
        endProgram(pid);
        m_x.drainEvents();
        return sample;
    }

private:
    void checkContent(Window window, Damage damage, const Candidate &candidate,
                      Clock::time_point start, Sample &sample)
    {
        if (!std::isnan(sample.content))
            return;
        XDamageSubtract(m_x.display(), damage, None, None);
        for (const Area &area : candidate.content) {
            if (!m_x.isDrawn(window, area))
                return;
        }
        sample.content = millisecondsSince(start);
    }

    XWatch m_x;
};

struct Options
{
    int runs = 15;
    int settleMs = 500;
    std::string tarvolin;
    std::string engines;
    std::string bare;
    std::string empty;
    std::string rofi = "/usr/bin/rofi";
    std::string only;
    // What the rows call the desktop the programs start on.
    std::string setting = "bare X server";
    bool verbose = false;
};

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    if (!parseCommandLine(
            argc, argv, {{"--verbose", [&] { options.verbose = true; }}},
            {{"--runs", [&](const std::string &value) { options.runs = countOption(value, 1); }},
             {"--settle-ms",
              [&](const std::string &value) { options.settleMs = countOption(value, 0); }},
             {"--tarvolin", textOption(options.tarvolin)},
             {"--engines", textOption(options.engines)},
             {"--bare", textOption(options.bare)},
             {"--empty", textOption(options.empty)},
             {"--rofi", textOption(options.rofi)},
             {"--only", textOption(options.only)},
             {"--setting", textOption(options.setting)}}) ||
        options.tarvolin.empty() || options.engines.empty() || options.bare.empty() ||
        options.empty.empty())
        return std::nullopt;
    return options;
}

enum { Tarvolin, TarvolinLarge, TarvolinHuge, Rofi, Bare, Empty, CandidateCount };

// The largest files a start may meet: a history of 64 MiB of empty lines (67 million of
// them, just within the size the program reads) and an engine list of 200,000 lines.
bool makeHugeFiles(const std::string &program)
{
    const QDir dir = QFileInfo(QString::fromStdString(program)).dir();
    QFile history(dir.filePath(BenchHistoryFile));
    QFile engines(dir.filePath(QStringLiteral("search.txt")));
    if (!history.open(QIODevice::WriteOnly) || !engines.open(QIODevice::WriteOnly))
        return false;
    const QByteArray emptyLines(1024 * 1024, '\n');
    for (int i = 0; i < 64; ++i)
        history.write(emptyLines);
    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines += "Engine " + QByteArray::number(i) + "|https://example.com/search?q=\n";
    return engines.write(lines) == lines.size() && history.size() == MaxTextFileBytes &&
           restoreHistory(program);
}

// The program folders, rofi's lines and the candidates, in the order above.
std::optional<std::vector<Candidate>> prepare(const Options &options, const QTemporaryDir &work)
{
    constexpr int DefaultHistory = 401;
    constexpr int LargeHistory = 100000;
    const QStringList history = Bench::makeHistory(LargeHistory);
    const std::optional<std::string> defaultProgram =
        makeProgramDir(work.filePath(QStringLiteral("default")), options.tarvolin, options.engines,
                       history.first(DefaultHistory));
    const std::optional<std::string> largeProgram = makeProgramDir(
        work.filePath(QStringLiteral("large")), options.tarvolin, options.engines, history);
    const std::optional<std::string> hugeProgram = makeProgramDir(
        work.filePath(QStringLiteral("huge")), options.tarvolin, options.engines, {});
    const QString rofiLines = work.filePath(QStringLiteral("lines.txt"));
    QFile lines(rofiLines);
    if (!defaultProgram || !largeProgram || !hugeProgram || !makeHugeFiles(*hugeProgram) ||
        !lines.open(QIODevice::WriteOnly))
        return std::nullopt;
    lines.write(history.first(400).join(u'\n').toUtf8() + '\n');
    lines.close();

    // The layout indicator (empty until the start-up sets it) and a line through the
    // top row of the engine grid (empty until the grid is built).
    const std::vector<Area> startedUp = {{0, 40, 71, 40}, {0, 81, 860, 1}};
    std::vector<Candidate> candidates(CandidateCount);
    candidates[Tarvolin] = {
        "Tarvolin (12 engines, 401 history entries)", {*defaultProgram}, "/dev/null", startedUp};
    candidates[TarvolinLarge] = {
        "Tarvolin (12 engines, 100,000 history entries)", {*largeProgram}, "/dev/null", startedUp};
    candidates[TarvolinHuge] = {"Tarvolin (200,000 engines, 67 million empty history lines)",
                                {*hugeProgram},
                                "/dev/null",
                                startedUp};
    candidates[Rofi] = {
        "rofi -dmenu, 400 lines", {options.rofi, "-dmenu"}, rofiLines.toStdString(), {}};
    candidates[Bare] = {"bare Qt Widgets program (46 widgets, line edit, 2 lists of 401)",
                        {options.bare},
                        "/dev/null",
                        {}};
    candidates[Empty] = {"empty frameless Qt window", {options.empty}, "/dev/null", {}};
    return candidates;
}

// The samples of each candidate, taking turns; one round first fills the caches.
std::vector<std::vector<Sample>> measure(Watcher &watcher, const std::vector<Candidate> &candidates,
                                         const Options &options)
{
    std::vector<std::vector<Sample>> samples(CandidateCount);
    const auto settle = std::chrono::milliseconds(options.settleMs);
    // One round to fill the caches, not counted.
    for (int round = -1; round < options.runs; ++round) {
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            if (!options.only.empty() &&
                candidates[c].label.find(options.only) == std::string::npos)
                continue;
            const Sample sample = watcher.run(candidates[c], settle);
            if (options.verbose)
                std::fprintf(stderr,
                             "%-70s mapped %7.1f  content %7.1f  peak %6.1f MB  cpu %7.1f ms\n",
                             candidates[c].label.c_str(), sample.mapped, sample.content,
                             sample.peakMegabytes, sample.cpuUntilReady);
            if (round >= 0)
                samples[c].push_back(sample);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return samples;
}

void report(const std::vector<std::vector<Sample>> &samples,
            const std::vector<Candidate> &candidates, const Options &options)
{
    const auto figures = [&samples](int c, double Sample::*field) {
        std::vector<double> values;
        for (const Sample &sample : samples[c])
            values.push_back(sample.*field);
        return summarise(values);
    };
    Figures mapped[CandidateCount];
    Figures content[CandidateCount];
    Figures peak[CandidateCount];
    for (int c = 0; c < CandidateCount; ++c) {
        mapped[c] = figures(c, &Sample::mapped);
        content[c] = figures(c, &Sample::content);
        peak[c] = figures(c, &Sample::peakMegabytes);
    }

    const std::string runs = std::to_string(options.runs) + " runs each, taking turns";
    // Every row names the setting, so that the two settings' rows can stand in one table.
    const std::string prefix = "Start-up (" + options.setting + "): ";
    const auto timeRow = [&](const std::string &what, const Figures &time, const Figures &memory,
                             const std::string &goal, std::optional<bool> met) {
        printRow(prefix + what, formatMilliseconds(time.minimum), formatMilliseconds(time.median),
                 formatMilliseconds(time.maximum), formatMegabytes(memory.median), goal, met);
    };
    // The goals: mapped no later than the bare Qt program with the same kind of controls,
    // the finished first frame within 1.25 times rofi's map, and no more memory than
    // the bare Qt program.
    constexpr double ContentGoal = 1.25;
    const double bareMap = mapped[Bare].median;
    const double rofiMap = mapped[Rofi].median;
    const double bareMemory = peak[Bare].median;
    timeRow(candidates[Tarvolin].label + ", window mapped", mapped[Tarvolin], peak[Tarvolin],
            "map <= bare Qt's", mapped[Tarvolin].median <= bareMap);
    timeRow(candidates[Tarvolin].label + ", content painted with the start-up done",
            content[Tarvolin], peak[Tarvolin], "<= 1.25 x rofi's map",
            content[Tarvolin].median <= ContentGoal * rofiMap);
    timeRow(candidates[TarvolinLarge].label + ", window mapped", mapped[TarvolinLarge],
            peak[TarvolinLarge], "", std::nullopt);
    timeRow(candidates[TarvolinLarge].label + ", content painted with the start-up done",
            content[TarvolinLarge], peak[TarvolinLarge], "", std::nullopt);
    // The largest files a start may meet: up within a second, and light.
    timeRow(candidates[TarvolinHuge].label + ", content painted with the start-up done",
            content[TarvolinHuge], peak[TarvolinHuge], "<= 1 s",
            content[TarvolinHuge].median <= 1000.0);
    for (int c : {Rofi, Bare, Empty})
        timeRow(candidates[c].label + ", window mapped", mapped[c], peak[c], "reference",
                std::nullopt);

    // Processor time is what each program itself did; under load it varies far less
    // than the times from exec.
    for (int c : {Tarvolin, TarvolinLarge, TarvolinHuge, Rofi, Bare, Empty}) {
        const Figures cpu = figures(c, &Sample::cpuUntilReady);
        printRow(prefix + "processor time, " + candidates[c].label +
                     (c == Tarvolin || c == TarvolinLarge || c == TarvolinHuge
                          ? ", until content painted"
                          : ", until mapped"),
                 formatMilliseconds(cpu.minimum), formatMilliseconds(cpu.median),
                 formatMilliseconds(cpu.maximum), "", "", std::nullopt);
    }

    const auto ratioRow = [&prefix](const std::string &what, double value, double goal) {
        const bool hasGoal = !std::isnan(goal);
        printRow(prefix + "ratio, " + what, "", formatNumber(value), "", "",
                 hasGoal ? "<= " + formatNumber(goal) : "",
                 hasGoal ? std::optional<bool>(value <= goal) : std::nullopt);
    };
    ratioRow("Tarvolin mapped / bare Qt mapped", mapped[Tarvolin].median / bareMap, 1.0);
    ratioRow("Tarvolin mapped / empty Qt mapped", mapped[Tarvolin].median / mapped[Empty].median,
             NAN);
    ratioRow("Tarvolin mapped / rofi mapped", mapped[Tarvolin].median / rofiMap, NAN);
    ratioRow("Tarvolin content painted / rofi mapped", content[Tarvolin].median / rofiMap,
             ContentGoal);
    // Qt's floor: the bare Qt program's window mapped, its first frame not yet drawn.
    ratioRow("Tarvolin content painted / bare Qt mapped", content[Tarvolin].median / bareMap, 1.0);
    ratioRow("Tarvolin peak memory / bare Qt", peak[Tarvolin].median / bareMemory, 1.0);
    ratioRow("Tarvolin peak memory / empty Qt", peak[Tarvolin].median / peak[Empty].median, NAN);
    ratioRow("Tarvolin peak memory / rofi", peak[Tarvolin].median / peak[Rofi].median, NAN);
    const double extra = peak[TarvolinLarge].median - peak[Tarvolin].median;
    printRow(prefix + "memory, 100,000 history entries over the default files", "",
             formatMegabytes(extra), "", "", "<= 25 MB", extra <= 25.0);
    std::fprintf(stderr, "%s\n", runs.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s --tarvolin PATH --engines search.txt --bare PATH --empty PATH "
                     "[--rofi PATH] [--runs N] [--settle-ms N] [--only LABEL] [--setting NAME] "
                     "[--verbose]\n",
                     argv[0]);
        return 2;
    }
    const Options &options = *parsed;
    Watcher watcher;
    if (!watcher.ok()) {
        std::fprintf(stderr, "needs an X server with the DAMAGE extension (DISPLAY)\n");
        return 1;
    }

    QTemporaryDir work;
    const std::optional<std::vector<Candidate>> candidates = prepare(options, work);
    if (!candidates) {
        std::fprintf(stderr, "cannot prepare the program folders in %s\n", qPrintable(work.path()));
        return 1;
    }
    report(measure(watcher, *candidates, options), *candidates, options);
    return 0;
}
