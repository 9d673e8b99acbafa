// SPDX-License-Identifier: GPL-3.0-or-later
// Keystroke to frame, timed from outside as a person sees it: this program starts the
// real program over a history (100,000 entries unless --entries says otherwise), or rofi
// -dmenu given the same lines,
// types into its window through the XTEST extension and times, for each key, the
// first damage of the window after the key was sent. The keys: "http", four
// Backspaces, "zzzq", four Backspaces. The two programs take turns, round after round.
#include "benchhistory.h"
#include "benchoptions.h"
#include "benchtable.h"
#include "benchwatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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
using namespace std::chrono_literals;

namespace {

struct Key
{
    KeySym keysym;
    // The query once the key is handled, for the rows.
    const char *query;
};

// "http" and back, "zzzq" and back: the first wide filter and its way back to the
// history, and a filter that finds nothing.
const std::vector<Key> Keys = {
    {XK_h, "h"},           {XK_t, "ht"},         {XK_t, "htt"},       {XK_p, "http"},
    {XK_BackSpace, "htt"}, {XK_BackSpace, "ht"}, {XK_BackSpace, "h"}, {XK_BackSpace, ""},
    {XK_z, "z"},           {XK_z, "zz"},         {XK_z, "zzz"},       {XK_q, "zzzq"},
    {XK_BackSpace, "zzz"}, {XK_BackSpace, "zz"}, {XK_BackSpace, "z"}, {XK_BackSpace, ""},
};

struct Program
{
    std::string label;
    std::vector<std::string> argv;
    std::string stdinPath = "/dev/null";
    // Areas of the window that hold more than one colour once it is ready for keys.
    std::vector<Area> ready;
};

// Per key, in the order of Keys: milliseconds from the key sent to the first damage of
// the window (NaN where no damage came), and the processor time the program used from
// the key until its window was still again, which a busy machine inflates far less.
struct Round
{
    std::vector<double> frame;
    std::vector<double> processor;
};

class Typist
{
public:
    Typist()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        m_hasXTest = m_x.ok() && XTestQueryExtension(m_x.display(), &event, &error, &major, &minor);
    }

    bool ok() const { return m_hasXTest; }

    std::optional<Round> run(const Program &program)
    {
        if (!restoreHistory(program.argv.front()))
            return {};
        m_x.drainEvents();
        const pid_t pid = startProgram(program.argv, program.stdinPath);
        if (pid < 0)
            return std::nullopt;
        const Window window = m_x.waitForMainWindow(pid, Clock::now() + 20s);
        std::optional<Round> round;
        if (window != None && waitUntilReady(window, program))
            round = typeKeys(window, pid);
        else
            std::fprintf(stderr, "%s: no window ready for keys\n", program.argv.front().c_str());
        endProgram(pid);
        m_x.drainEvents();
        return round;
    }

private:
    // Until the start-up has drawn the areas and the window has been still for a while:
    // rofi reads its lines after the map.
    bool waitUntilReady(Window window, const Program &program)
    {
        const Clock::time_point deadline = Clock::now() + 20s;
        while (Clock::now() < deadline) {
            const bool drawn =
                std::all_of(program.ready.begin(), program.ready.end(),
                            [&](const Area &area) { return m_x.isDrawn(window, area); });
            if (drawn)
                break;
            std::this_thread::sleep_for(10ms);
        }
        // Without a window manager nobody gives the window the keyboard (rofi grabs it).
        XSetInputFocus(m_x.display(), window, RevertToPointerRoot, CurrentTime);
        const Damage damage = XDamageCreate(m_x.display(), window, XDamageReportRawRectangles);
        const bool still = waitUntilStill(damage, 300ms, deadline);
        XDamageDestroy(m_x.display(), damage);
        return still;
    }

    Round typeKeys(Window window, pid_t pid)
    {
        const Damage damage = XDamageCreate(m_x.display(), window, XDamageReportRawRectangles);
        Round round;
        for (const Key &key : Keys) {
            m_x.drainEvents();
            XDamageSubtract(m_x.display(), damage, None, None);
            const KeyCode code = XKeysymToKeycode(m_x.display(), key.keysym);
            const double processor = cpuMilliseconds(pid);
            const Clock::time_point sent = Clock::now();
            XTestFakeKeyEvent(m_x.display(), code, True, CurrentTime);
            XTestFakeKeyEvent(m_x.display(), code, False, CurrentTime);
            XFlush(m_x.display());
            round.frame.push_back(waitForFrame(sent, sent + 2s));
            waitUntilStill(damage, 80ms, Clock::now() + 2s);
            round.processor.push_back(cpuMilliseconds(pid) - processor);
        }
        XDamageDestroy(m_x.display(), damage);
        return round;
    }

    // A blinking text cursor damages a line a pixel or two wide; anything wider is a frame.
    static bool isFrame(const XDamageNotifyEvent &damage)
    {
        return damage.area.width > 2 && damage.area.height > 0;
    }

    // Reads the events the X server has sent, up to the first frame of the window: true
    // when one came.
    bool frameCame()
    {
        while (XPending(m_x.display())) {
            XEvent event;
            XNextEvent(m_x.display(), &event);
            if (m_x.isDamage(event) && isFrame(reinterpret_cast<const XDamageNotifyEvent &>(event)))
                return true;
        }
        return false;
    }

    double waitForFrame(Clock::time_point sent, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            if (frameCame())
                return millisecondsSince(sent);
            m_x.pollDisplay(5ms);
        }
        return NAN;
    }

    // Waits until no frame has come for quiet; false when the deadline passed first.
    bool waitUntilStill(Damage damage, std::chrono::milliseconds quiet, Clock::time_point deadline)
    {
        Clock::time_point lastFrame = Clock::now();
        while (Clock::now() < deadline) {
            if (frameCame())
                lastFrame = Clock::now();
            XDamageSubtract(m_x.display(), damage, None, None);
            if (Clock::now() - lastFrame >= quiet)
                return true;
            m_x.pollDisplay(10ms);
        }
        return false;
    }

    XWatch m_x;
    bool m_hasXTest = false;
};

// The value below which 99 of 100 samples lie, between the two nearest samples.
double percentile99(std::vector<double> values)
{
    values.erase(
        std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
        values.end());
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const double position = 0.99 * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] +
           (values[above] - values[below]) * (position - static_cast<double>(below));
}

struct Options
{
    int rounds = 6;
    int entries = 100000;
    // The 99th percentile of every key, in milliseconds.
    double goal = 4.0;
    std::string tarvolin;
    std::string engines;
    std::string rofi = "/usr/bin/rofi";
    bool verbose = false;
};

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    if (!parseCommandLine(
            argc, argv, {{"--verbose", [&] { options.verbose = true; }}},
            {{"--rounds",
              [&](const std::string &value) { options.rounds = countOption(value, 1); }},
             {"--entries",
              [&](const std::string &value) { options.entries = countOption(value, 1); }},
             {"--goal", [&](const std::string &value) { options.goal = std::atof(value.c_str()); }},
             {"--tarvolin", textOption(options.tarvolin)},
             {"--engines", textOption(options.engines)},
             {"--rofi", textOption(options.rofi)}}) ||
        options.tarvolin.empty() || options.engines.empty())
        return std::nullopt;
    return options;
}

// Rows of the keys that lead to these queries, in the order of Keys: which key and
// what it does.
struct KeyGroup
{
    std::string what;
    std::vector<std::size_t> keys;
};

std::vector<KeyGroup> keyGroups()
{
    std::vector<std::size_t> all(Keys.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return {
        {"every key", all},
        {"the first key of a run (\"h\")", {0}},
        {"\"htt\", the widest query (the history gives way to the suggestions)", {2}},
        {"\"zzzq\", the narrowest query (nothing found)", {11}},
        {"Backspace to \"htt\", the widest filter by a Backspace", {4}},
        {"Backspace to \"ht\" (the suggestions give way to the history)", {5}},
        {"Backspace to \"zzz\", the narrowest (nothing found)", {12}},
    };
}

// The program folder over the history, and rofi's lines: the two programs typed into.
std::optional<std::vector<Program>> prepare(const Options &options, const QTemporaryDir &work)
{
    const QStringList history = makeHistory(options.entries);
    const std::optional<std::string> tarvolin = makeProgramDir(
        work.filePath(QStringLiteral("program")), options.tarvolin, options.engines, history);
    const QString rofiLines = work.filePath(QStringLiteral("lines.txt"));
    QFile lines(rofiLines);
    if (!tarvolin || !lines.open(QIODevice::WriteOnly))
        return std::nullopt;
    lines.write(history.join(u'\n').toUtf8() + '\n');
    // The layout indicator and the top row of the engine grid: the start-up is done.
    const std::vector<Area> startedUp = {{0, 40, 71, 40}, {0, 81, 860, 1}};
    // rofi's cursor blinks by redrawing the whole window, which would pass for frames.
    return std::vector<Program>{
        {"Tarvolin", {*tarvolin}, "/dev/null", startedUp},
        {"rofi -dmenu",
         {options.rofi, "-dmenu", "-theme-str", "entry { blink: false; }"},
         rofiLines.toStdString(),
         {}},
    };
}

// The rounds of each program, taking turns.
std::vector<std::vector<Round>> measure(Typist &typist, const std::vector<Program> &programs,
                                        const Options &options)
{
    std::vector<std::vector<Round>> rounds(programs.size());
    for (int round = 0; round < options.rounds; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::optional<Round> typed = typist.run(programs[p]);
            if (!typed)
                continue;
            if (options.verbose) {
                for (const auto &[what, values] :
                     {std::pair{"", &typed->frame}, std::pair{" cpu", &typed->processor}}) {
                    std::fprintf(stderr, "%-12s%s", programs[p].label.c_str(), what);
                    for (double milliseconds : *values)
                        std::fprintf(stderr, " %6.2f", milliseconds);
                    std::fprintf(stderr, "\n");
                }
            }
            rounds[p].push_back(*typed);
        }
    }
    return rounds;
}

// Rows of each key group: each program's median and 99th percentile, and their ratios.
void report(const std::vector<std::vector<Round>> &rounds, const std::vector<Program> &programs,
            const Options &options)
{
    const auto samples = [&rounds](std::size_t p, const std::vector<std::size_t> &keys,
                                   std::vector<double> Round::*field = &Round::frame) {
        std::vector<double> values;
        for (const Round &round : rounds[p]) {
            for (std::size_t key : keys)
                values.push_back((round.*field)[key]);
        }
        return values;
    };
    const std::string history = options.entries == 401
                                    ? "401 entries in six scripts"
                                    : std::to_string(options.entries) + " entries";
    for (const KeyGroup &group : keyGroups()) {
        double p99[2] = {NAN, NAN};
        double median[2] = {NAN, NAN};
        const std::string what = " (" + history + "), " + group.what + ", ";
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::vector<double> values = samples(p, group.keys);
            const Figures figures = summarise(values);
            p99[p] = percentile99(values);
            median[p] = figures.median;
            const std::string row = "Keystroke to frame: " + programs[p].label + what;
            printRow(row + "median (min, max)", formatMilliseconds(figures.minimum),
                     formatMilliseconds(figures.median), formatMilliseconds(figures.maximum), "",
                     "", std::nullopt);
            const bool isTarvolin = p == 0;
            printRow(row + "99th percentile", "", formatMilliseconds(p99[p]), "", "",
                     isTarvolin ? "<= " + formatMilliseconds(options.goal) : "",
                     isTarvolin ? std::optional<bool>(p99[p] <= options.goal) : std::nullopt);
        }
        printRow("Keystroke to frame: Tarvolin / rofi" + what + "median", "",
                 formatNumber(median[0] / median[1]), "", "", "", std::nullopt);
        printRow("Keystroke to frame: Tarvolin / rofi" + what + "99th percentile", "",
                 formatNumber(p99[0] / p99[1]), "", "", "", std::nullopt);
        const std::vector<double> processor = samples(0, group.keys, &Round::processor);
        const Figures figures = summarise(processor);
        printRow("Keystroke to frame: Tarvolin" + what + "processor time until still",
                 formatMilliseconds(figures.minimum), formatMilliseconds(figures.median),
                 formatMilliseconds(figures.maximum), "", "", std::nullopt);
    }
    std::fprintf(stderr, "%d rounds of %zu keys each, taking turns\n", options.rounds, Keys.size());
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --tarvolin PATH --engines search.txt [--entries N] [--goal MS] "
                     "[--rofi PATH] [--rounds N] [--verbose]\n",
                     argv[0]);
        return 2;
    }
    Typist typist;
    if (!typist.ok()) {
        std::fprintf(stderr, "needs an X server with the DAMAGE and XTEST extensions (DISPLAY)\n");
        return 1;
    }
    QTemporaryDir work;
    const std::optional<std::vector<Program>> programs = prepare(*options, work);
    if (!programs) {
        std::fprintf(stderr, "cannot prepare the program folder in %s\n", qPrintable(work.path()));
        return 1;
    }
    report(measure(typist, *programs, *options), *programs, *options);
    return 0;
}
