// SPDX-License-Identifier: GPL-3.0-or-later
// A second start summoning the running window, timed from outside as a person sees it:
// this program starts Tarvolin once in a program directory of its own, then, run after
// run, puts its window away (minimised, or behind another window that has the focus),
// starts the program a second time and watches the X server until the window is shown on
// top again and the window manager reports it active, and until the second process has
// ended. Then the same for the window resident from login: started with --background,
// closed (hidden) before each run, and summoned as by a desktop shortcut, from the press
// of its key (Super, held through XTEST while the program starts) to the window on top
// and to the keyboard in it; and, next to it, rofi's cold start from the same press to
// its window shown (--rofi). Prints rows of the benchmarks' table, and its head unless
// --no-header. It needs an X server that nothing else draws on, and starts a window
// manager (openbox) there when none runs.
#include "benchoptions.h"
#include "benchprocess.h"
#include "benchtable.h"
#include "benchx.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tarvolin::Bench;

namespace {

namespace fs = std::filesystem;

constexpr double GoalMs = 15.0;

enum class Scenario { Minimised, Covered, Hidden };

struct Sample
{
    double raised = NAN;  // shown again, on top of every other managed window
    double active = NAN;  // the window manager names it the active window
    double ended = NAN;   // the second start has ended
    double focused = NAN; // the X server's keyboard focus is in the window
    int status = -1;
};

class Watcher
{
public:
    Watcher()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        XSetErrorHandler(ignoreXError);
        m_root = DefaultRootWindow(m_display);
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_stacking = atom("_NET_CLIENT_LIST_STACKING");
        XSelectInput(m_display, m_root, PropertyChangeMask | SubstructureNotifyMask);
    }
    ~Watcher()
    {
        if (m_cover != None)
            XDestroyWindow(m_display, m_cover);
        if (m_display)
            XCloseDisplay(m_display);
    }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    bool ok() const { return m_display != nullptr; }

    bool hasWindowManager()
    {
        const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
        const std::optional<Window> manager = windowProperty(m_root, check);
        return manager && windowProperty(*manager, check) == manager;
    }

    bool waitForWindowManager()
    {
        return waitUntil(std::chrono::seconds(10), [&] { return hasWindowManager(); });
    }

    // The managed top-level window of process pid named Tarvolin.
    bool findProgramWindow(pid_t pid)
    {
        return waitUntil(std::chrono::seconds(20), [&] {
            for (const Window window : windowList(m_root, atom("_NET_CLIENT_LIST"))) {
                const std::vector<Window> pids =
                    windowList(window, atom("_NET_WM_PID"), XA_CARDINAL);
                char *name = nullptr;
                const bool named = XFetchName(m_display, window, &name) && name &&
                                   std::strcmp(name, "Tarvolin") == 0;
                if (name)
                    XFree(name);
                if (named && !pids.empty() && static_cast<pid_t>(pids.front()) == pid) {
                    m_program = window;
                    XSelectInput(m_display, m_program, StructureNotifyMask);
                    return true;
                }
            }
            return false;
        });
    }

    // Puts the window away and waits until the window manager has done it.
    bool putAway(Scenario scenario)
    {
        if (scenario == Scenario::Hidden) {
            close(m_program);
            return waitUntil(std::chrono::seconds(5), [&] { return !isViewable(m_program); });
        }
        if (scenario == Scenario::Minimised) {
            XIconifyWindow(m_display, m_program, DefaultScreen(m_display));
            return waitUntil(std::chrono::seconds(5), [&] { return !isViewable(m_program); });
        }
        if (m_cover == None && !makeCover())
            return false;
        if (!isViewable(m_program)) {
            activate(m_program);
            if (!waitUntil(std::chrono::seconds(5), [&] { return isViewable(m_program); }))
                return false;
        }
        activate(m_cover);
        return waitUntil(std::chrono::seconds(5),
                         [&] { return activeWindow() == m_cover && topWindow() == m_cover; });
    }

    // The start's key held down from before the clock starts to its end, as a shortcut's
    // is while the desktop starts its command; none when keysym is NoSymbol.
    Sample summon(const std::string &program, KeySym heldKey = NoSymbol)
    {
        Sample sample;
        drain();
        const KeyCode held = heldKey == NoSymbol ? 0 : XKeysymToKeycode(m_display, heldKey);
        if (held)
            XTestFakeKeyEvent(m_display, held, True, CurrentTime);
        XSync(m_display, False);
        const Clock::time_point start = Clock::now();
        const pid_t pid = startProgram({program});
        if (pid < 0)
            return sample;
        const Clock::time_point deadline = start + std::chrono::seconds(5);
        while (Clock::now() < deadline && (std::isnan(sample.raised) || std::isnan(sample.active) ||
                                           std::isnan(sample.ended))) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
            }
            if (std::isnan(sample.raised) && isViewable(m_program) && topWindow() == m_program)
                sample.raised = millisecondsSince(start);
            if (std::isnan(sample.active) && activeWindow() == m_program)
                sample.active = millisecondsSince(start);
            if (std::isnan(sample.focused) && hasKeyboardFocus())
                sample.focused = millisecondsSince(start);
            int status = 0;
            if (std::isnan(sample.ended) && waitpid(pid, &status, WNOHANG) == pid) {
                sample.ended = millisecondsSince(start);
                sample.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pollfd entry{ConnectionNumber(m_display), POLLIN, 0};
            poll(&entry, 1, 1);
        }
        if (std::isnan(sample.ended))
            endProgram(pid);
        if (held) {
            XTestFakeKeyEvent(m_display, held, False, CurrentTime);
            XSync(m_display, False);
        }
        return sample;
    }

    // rofi's cold start from the press of the key that starts it to its window shown.
    double startRofi(const std::string &rofi)
    {
        drain();
        const KeyCode held = XKeysymToKeycode(m_display, XK_Super_L);
        XTestFakeKeyEvent(m_display, held, True, CurrentTime);
        XSync(m_display, False);
        const Clock::time_point start = Clock::now();
        const pid_t pid = startProgram({rofi, "-dmenu"});
        double shown = NAN;
        const Clock::time_point deadline = start + std::chrono::seconds(5);
        while (pid > 0 && std::isnan(shown) && Clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && std::isnan(shown))
                    shown = millisecondsSince(start);
            }
            pollfd entry{ConnectionNumber(m_display), POLLIN, 0};
            poll(&entry, 1, 1);
        }
        XTestFakeKeyEvent(m_display, held, False, CurrentTime);
        XSync(m_display, False);
        endProgram(pid);
        return shown;
    }

private:
    Atom atom(const char *name) { return XInternAtom(m_display, name, False); }

    template <typename Condition>
    bool waitUntil(std::chrono::milliseconds limit, Condition condition)
    {
        const Clock::time_point deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            drain();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void drain() { discardEvents(m_display); }

    std::vector<Window> windowList(Window window, Atom property, Atom type = XA_WINDOW)
    {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        std::vector<Window> windows;
        if (XGetWindowProperty(m_display, window, property, 0, 1024, False, type, &actualType,
                               &format, &count, &remaining, &data) == Success &&
            data && actualType == type && format == 32) {
            const auto *items = reinterpret_cast<const unsigned long *>(data);
            windows.assign(items, items + count);
        }
        if (data)
            XFree(data);
        return windows;
    }

    std::optional<Window> windowProperty(Window window, Atom property)
    {
        const std::vector<Window> windows = windowList(window, property);
        if (windows.empty())
            return std::nullopt;
        return windows.front();
    }

    Window activeWindow() { return windowProperty(m_root, m_activeWindow).value_or(None); }

    // The X server's keyboard focus is on the window (Qt keeps it on the top level, and
    // hands it to the query box within).
    bool hasKeyboardFocus()
    {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus == m_program;
    }

    // As the window manager's close: the program's answer is its own.
    void close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    Window topWindow()
    {
        const std::vector<Window> stacking = windowList(m_root, m_stacking);
        return stacking.empty() ? None : stacking.back();
    }

    bool isViewable(Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    // As a pager asks: the window manager grants it whatever the focus rules say.
    void activate(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_activeWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(m_display);
    }

    bool makeCover()
    {
        const int screen = DefaultScreen(m_display);
        m_cover = XCreateSimpleWindow(m_display, m_root, 0, 0,
                                      static_cast<unsigned>(DisplayWidth(m_display, screen)),
                                      static_cast<unsigned>(DisplayHeight(m_display, screen)), 0,
                                      BlackPixel(m_display, screen), WhitePixel(m_display, screen));
        XStoreName(m_display, m_cover, "bench_summon cover");
        XMapWindow(m_display, m_cover);
        return waitUntil(std::chrono::seconds(5), [&] { return isViewable(m_cover); });
    }

    Display *m_display = nullptr;
    Window m_root = None;
    Window m_program = None;
    Window m_cover = None;
    Atom m_activeWindow = None;
    Atom m_stacking = None;
};

// One row of the benchmarks' table: what, min, median, max, peak memory, goal, met.
void row(const std::string &what, const Figures &figures, bool withGoal)
{
    char goal[32] = "";
    if (withGoal)
        std::snprintf(goal, sizeof goal, "<= %.0f ms", GoalMs);
    const std::optional<bool> met =
        withGoal ? std::optional<bool>(figures.median <= GoalMs) : std::nullopt;
    printRow(what, formatMilliseconds(figures.minimum), formatMilliseconds(figures.median),
             formatMilliseconds(figures.maximum), "", goal, met);
    if (figures.missing)
        std::fprintf(stderr, "%s: never reached in %zu runs\n", what.c_str(), figures.missing);
}

struct Options
{
    std::string tarvolin;
    std::string rofi;
    int runs = 25;
    bool verbose = false;
    bool header = true;
    // Only the window resident from login: under a compositor that keeps minimised
    // windows mapped, a minimised window cannot be told from a shown one from outside.
    bool residentOnly = false;
};

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    if (!parseCommandLine(
            argc, argv,
            {{"--verbose", [&] { options.verbose = true; }},
             {"--no-header", [&] { options.header = false; }},
             {"--resident-only", [&] { options.residentOnly = true; }}},
            {{"--tarvolin", textOption(options.tarvolin)},
             {"--rofi", textOption(options.rofi)},
             {"--runs",
              [&](const std::string &value) { options.runs = countOption(value, 1); }}}) ||
        options.tarvolin.empty())
        return std::nullopt;
    return options;
}

// A program directory of its own: the executable and the window module beside it.
std::optional<std::string> makeProgramDir(const fs::path &dir, const std::string &tarvolin)
{
    std::error_code error;
    const fs::path source = fs::path(tarvolin).parent_path();
    fs::create_directories(dir, error);
    for (const fs::directory_entry &entry : fs::directory_iterator(source, error)) {
        const std::string name = entry.path().filename().string();
        if (name == "tarvolin" || name.ends_with(".so"))
            fs::copy_file(entry.path(), dir / name, fs::copy_options::overwrite_existing, error);
    }
    if (error || !fs::exists(dir / "tarvolin"))
        return std::nullopt;
    return (dir / "tarvolin").string();
}

// The samples of each scenario, and rofi's cold starts.
struct Samples
{
    std::array<std::vector<Sample>, 3> summons;
    std::vector<double> rofi;
    Sample firstResident; // the first summons after the start at login: the first frame
};

const char *scenarioName(Scenario scenario)
{
    switch (scenario) {
    case Scenario::Minimised:
        return "minimised";
    case Scenario::Covered:
        return "covered";
    case Scenario::Hidden:
        return "hidden";
    }
    return "";
}

// Puts the window away and summons it, the shortcut's key held down for a hidden window;
// one round first fills the caches. False when a step failed.
bool measureRound(Watcher &watcher, const std::string &program, const Options &options,
                  Scenario scenario, bool kept, Samples &samples)
{
    if (!watcher.putAway(scenario)) {
        std::fprintf(stderr, "the window could not be put away\n");
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Sample sample =
        watcher.summon(program, scenario == Scenario::Hidden ? XK_Super_L : NoSymbol);
    if (options.verbose)
        std::fprintf(stderr,
                     "%-9s raised %6.1f  active %6.1f  focused %6.1f  ended %6.1f  status %d\n",
                     scenarioName(scenario), sample.raised, sample.active, sample.focused,
                     sample.ended, sample.status);
    if (sample.status != 0)
        std::fprintf(stderr, "the second start ended with status %d\n", sample.status);
    if (kept)
        samples.summons[static_cast<int>(scenario)].push_back(sample);
    return true;
}

// The window of a plain start, by turns minimised and behind another.
bool measureShown(Watcher &watcher, const std::string &program, const Options &options,
                  Samples &samples)
{
    // The start-up sequence ends first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int run = -1; run < options.runs; ++run) {
        for (const Scenario scenario : {Scenario::Minimised, Scenario::Covered}) {
            if (!measureRound(watcher, program, options, scenario, run >= 0, samples))
                return false;
        }
    }
    return true;
}

// The window resident from login (pid), hidden before each summons; the first summons
// shows it for the first time.
bool measureResident(Watcher &watcher, const std::string &program, pid_t pid,
                     const Options &options, Samples &samples)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    samples.firstResident = watcher.summon(program, XK_Super_L);
    if (!watcher.findProgramWindow(pid)) {
        std::fprintf(stderr, "the resident window was not shown\n");
        return false;
    }
    for (int run = -1; run < options.runs; ++run) {
        if (!measureRound(watcher, program, options, Scenario::Hidden, run >= 0, samples))
            return false;
        if (!options.rofi.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const double shown = watcher.startRofi(options.rofi);
            if (run >= 0)
                samples.rofi.push_back(shown);
        }
    }
    return true;
}

void summonsRows(const std::string &name, const std::vector<Sample> &samples, bool fromKey)
{
    std::vector<double> raised;
    std::vector<double> active;
    std::vector<double> focused;
    std::vector<double> ended;
    for (const Sample &sample : samples) {
        raised.push_back(sample.raised);
        active.push_back(sample.active);
        focused.push_back(sample.focused);
        ended.push_back(sample.ended);
    }
    const std::string from = fromKey ? ", key press" : ", exec";
    row(name + from + " to the window shown on top", summarise(raised), true);
    row(name + from + " to the window active", summarise(active), false);
    row(name + from + " to the keyboard in the window", summarise(focused), fromKey);
    row(name + from + " to the end of the second start", summarise(ended), false);
}

void report(const Samples &samples, const Options &options)
{
    if (options.header) {
        std::printf("| Measure | min | median | max | peak memory | goal | |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
    }
    if (!options.residentOnly) {
        summonsRows("Summons of a minimised window", samples.summons[0], false);
        summonsRows("Summons of a window behind another", samples.summons[1], false);
    }
    summonsRows("Summons of the window resident from login (hidden)", samples.summons[2], true);
    const double first = samples.firstResident.focused;
    printRow("The first summons after the start at login (one run), key press to the keyboard "
             "in the window",
             formatMilliseconds(first), formatMilliseconds(first), formatMilliseconds(first), "",
             "", std::nullopt);
    if (!options.rofi.empty()) {
        const Figures rofi = summarise(samples.rofi);
        printRow("rofi -dmenu's cold start, key press to its window shown",
                 formatMilliseconds(rofi.minimum), formatMilliseconds(rofi.median),
                 formatMilliseconds(rofi.maximum), "", "", std::nullopt);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s --tarvolin PATH [--rofi PATH] [--runs N] [--resident-only] "
                     "[--no-header] [--verbose]\n",
                     argv[0]);
        return 2;
    }
    const Options &options = *parsed;
    Watcher watcher;
    if (!watcher.ok()) {
        std::fprintf(stderr, "needs an X server (DISPLAY)\n");
        return 1;
    }

    // Prepare: a window manager, a program folder of its own and the first start.
    pid_t windowManager = 0;
    if (!watcher.hasWindowManager()) {
        windowManager = startProgram({"openbox", "--sm-disable"});
        if (windowManager < 0 || !watcher.waitForWindowManager()) {
            std::fprintf(stderr, "no window manager runs and openbox could not be started\n");
            return 1;
        }
    }
    char pattern[] = "/tmp/bench_summon.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        endProgram(windowManager);
        return 1;
    }
    const fs::path work = pattern;
    const std::optional<std::string> program = makeProgramDir(work / "program", options.tarvolin);
    pid_t running = -1;
    Samples samples;
    bool measured = false;
    if (!program) {
        std::fprintf(stderr, "cannot copy the program into %s\n", work.c_str());
    } else if ((running = startProgram({*program})) < 0 || !watcher.findProgramWindow(running)) {
        std::fprintf(stderr, "the first start showed no window\n");
    } else if (options.residentOnly || measureShown(watcher, *program, options, samples)) {
        endProgram(running);
        running = startProgram({*program, "--background"});
        measured = running > 0 && measureResident(watcher, *program, running, options, samples);
    }
    endProgram(running);
    endProgram(windowManager);
    std::error_code error;
    fs::remove_all(work, error);
    if (!measured)
        return 1;
    report(samples, options);
    return 0;
}
