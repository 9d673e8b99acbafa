// Whole-process start-up, timed from outside as a person sees it: this program starts
// each candidate, watches the X server for the map of its top-level window and, for
// Tarvolin, for the first frame that shows the finished start-up (the layout indicator
// holds its tag and the engine grid is drawn), then ends it and reads its peak
// resident memory. The candidates take turns, so that a slow moment of the machine
// hits all of them alike. Prints one table; the X server must be one that nothing
// else draws on (scripts/bench starts its own Xvfb).
#include "benchhistory.h"
#include "benchtable.h"
#include "textfiles/textlistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

// A rectangle of the window, in window coordinates, that must hold more than one
// colour once the content is drawn.
struct Area
{
    int x, y, width, height;
};

struct Candidate
{
    std::string label;
    std::vector<std::string> argv;
    std::string stdinPath = "/dev/null";
    // Empty: only the map is timed.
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

int ignoreXError(Display *, XErrorEvent *)
{
    // A window that goes away while it is read: the run simply fails.
    return 0;
}

class Watcher
{
public:
    Watcher()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_root = DefaultRootWindow(m_display);
        int damageError = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return;
        }
        XSetErrorHandler(ignoreXError);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~Watcher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    bool ok() const { return m_display != nullptr; }

    Sample run(const Candidate &candidate, std::chrono::milliseconds settle)
    {
        Sample sample;
        drainEvents();
        std::vector<char *> argv;
        for (const std::string &arg : candidate.argv)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, candidate.stdinPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
            return sample;
        }

        Window window = None;
        Damage damage = None;
        const bool wantsContent = !candidate.content.empty();
        const Clock::time_point deadline = start + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && window == None && event.xmap.event == m_root &&
                    isMainWindow(event.xmap.window)) {
                    sample.mapped = millisecondsSince(start);
                    window = event.xmap.window;
                    if (wantsContent) {
                        damage = XDamageCreate(m_display, window, XDamageReportNonEmpty);
                        // It may have drawn before the damage was watched.
                        checkContent(window, damage, candidate, start, sample);
                    }
                } else if (event.type == m_damageEvent + XDamageNotify && damage != None) {
                    checkContent(window, damage, candidate, start, sample);
                }
            }
            if (window != None && (!wantsContent || !std::isnan(sample.content))) {
                sample.cpuUntilReady = cpuMilliseconds(pid);
                break;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "%s ended before it was ready\n", argv[0]);
                return sample;
            }
            pollDisplay(std::chrono::milliseconds(50));
        }
        if (window == None || (wantsContent && std::isnan(sample.content)))
            std::fprintf(stderr, "%s: not ready within 20 s\n", argv[0]);

        // Whatever the program does after its first frames counts towards its peak.
        const Clock::time_point settled = Clock::now() + settle;
        while (Clock::now() < settled) {
            drainEvents();
            pollDisplay(
                std::chrono::duration_cast<std::chrono::milliseconds>(settled - Clock::now()));
        }
        if (damage != None)
            XDamageDestroy(m_display, damage);
        sample.peakMegabytes = peakMegabytes(pid);
        endProcess(pid);
        drainEvents();
        return sample;
    }

private:
    // The top-level window of the candidate: the first sizeable window mapped on the
    // root (toolkits map nothing else at start-up, but an input method might).
    bool isMainWindow(Window window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes))
            return false;
        return attributes.width >= 100 && attributes.height >= 100;
    }

    bool isDrawn(Window window, const Area &area)
    {
        XImage *image =
            XGetImage(m_display, window, area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long first = XGetPixel(image, 0, 0);
        bool varied = false;
        for (int y = 0; y < area.height && !varied; ++y) {
            for (int x = 0; x < area.width && !varied; ++x)
                varied = XGetPixel(image, x, y) != first;
        }
        XDestroyImage(image);
        return varied;
    }

    void checkContent(Window window, Damage damage, const Candidate &candidate,
                      Clock::time_point start, Sample &sample)
    {
        if (!std::isnan(sample.content))
            return;
        XDamageSubtract(m_display, damage, None, None);
        for (const Area &area : candidate.content) {
            if (!isDrawn(window, area))
                return;
        }
        sample.content = millisecondsSince(start);
    }

    void drainEvents()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    void pollDisplay(std::chrono::milliseconds timeout)
    {
        pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::max<long long>(timeout.count(), 0)));
    }

    // The peak resident memory of the running process, in megabytes. (The rusage of
    // a spawned child is no use: it keeps the parent's peak from before the exec.)
    static double peakMegabytes(pid_t pid)
    {
        std::FILE *status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
        if (!status)
            return NAN;
        double kilobytes = NAN;
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            long value = 0;
            if (std::sscanf(line, "VmHWM: %ld kB", &value) == 1)
                kilobytes = static_cast<double>(value);
        }
        std::fclose(status);
        return kilobytes / 1024.0;
    }

    // The processor time all threads of the process have used so far, in milliseconds.
    static double cpuMilliseconds(pid_t pid)
    {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR *dir = opendir(tasks.c_str());
        if (!dir)
            return NAN;
        double nanoseconds = 0;
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::FILE *stat = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r");
            if (!stat)
                continue;
            unsigned long long running = 0;
            if (std::fscanf(stat, "%llu", &running) == 1)
                nanoseconds += static_cast<double>(running);
            std::fclose(stat);
        }
        closedir(dir);
        return nanoseconds / 1e6;
    }

    static void endProcess(pid_t pid)
    {
        kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    Display *m_display = nullptr;
    Window m_root = None;
    int m_damageEvent = 0;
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
    bool verbose = false;
};

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= argc)
            return std::nullopt;
        const std::string value = argv[++i];
        if (name == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (name == "--settle-ms")
            options.settleMs = std::max(0, std::atoi(value.c_str()));
        else if (name == "--tarvolin")
            options.tarvolin = value;
        else if (name == "--engines")
            options.engines = value;
        else if (name == "--bare")
            options.bare = value;
        else if (name == "--empty")
            options.empty = value;
        else if (name == "--rofi")
            options.rofi = value;
        else if (name == "--only")
            options.only = value;
        else
            return std::nullopt;
    }
    if (options.tarvolin.empty() || options.engines.empty() || options.bare.empty() ||
        options.empty.empty())
        return std::nullopt;
    return options;
}

// A program directory of its own: a copy of the executable and of the window module
// beside it, the engine list and a history of the given length.
std::optional<std::string> makeProgramDir(const QString &dir, const Options &options,
                                          const QStringList &history)
{
    if (!QDir().mkpath(dir))
        return std::nullopt;
    const QString program = dir + QStringLiteral("/tarvolin");
    const QString executable = QString::fromStdString(options.tarvolin);
    const QString module =
        QFileInfo(executable).dir().filePath(QStringLiteral("tarvolin-window.so"));
    if (!QFile::copy(executable, program) ||
        !QFile::copy(module, dir + QStringLiteral("/tarvolin-window.so")) ||
        !QFile::copy(QString::fromStdString(options.engines), dir + QStringLiteral("/search.txt")))
        return std::nullopt;
    SaveTextList(dir + QStringLiteral("/hist.txt"), history);
    return program.toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s --tarvolin PATH --engines search.txt --bare PATH --empty PATH "
                     "[--rofi PATH] [--runs N] [--settle-ms N] [--only LABEL] [--verbose]\n",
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
    constexpr int DefaultHistory = 401;
    constexpr int LargeHistory = 100000;
    const QStringList history = Bench::makeHistory(LargeHistory);
    const std::optional<std::string> defaultProgram = makeProgramDir(
        work.filePath(QStringLiteral("default")), options, history.first(DefaultHistory));
    const std::optional<std::string> largeProgram =
        makeProgramDir(work.filePath(QStringLiteral("large")), options, history);
    const QString rofiLines = work.filePath(QStringLiteral("lines.txt"));
    QFile lines(rofiLines);
    if (!defaultProgram || !largeProgram || !lines.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot prepare the program folders in %s\n", qPrintable(work.path()));
        return 1;
    }
    lines.write(history.first(400).join(u'\n').toUtf8() + '\n');
    lines.close();

    // The layout indicator (empty until the start-up sets it) and a line through the
    // top row of the engine grid (empty until the grid is built).
    const std::vector<Area> startedUp = {{0, 40, 71, 40}, {0, 81, 860, 1}};
    enum { Tarvolin, TarvolinLarge, Rofi, Bare, Empty, CandidateCount };
    std::vector<Candidate> candidates(CandidateCount);
    candidates[Tarvolin] = {
        "Tarvolin (12 engines, 401 history entries)", {*defaultProgram}, "/dev/null", startedUp};
    candidates[TarvolinLarge] = {
        "Tarvolin (12 engines, 100,000 history entries)", {*largeProgram}, "/dev/null", startedUp};
    candidates[Rofi] = {
        "rofi -dmenu, 400 lines", {options.rofi, "-dmenu"}, rofiLines.toStdString(), {}};
    candidates[Bare] = {"bare Qt Widgets program (46 widgets, line edit, 2 lists of 401)",
                        {options.bare},
                        "/dev/null",
                        {}};
    candidates[Empty] = {"empty frameless Qt window", {options.empty}, "/dev/null", {}};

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
    const auto timeRow = [&](const std::string &what, const Figures &time, const Figures &memory,
                             const std::string &goal, std::optional<bool> met) {
        printRow(what, formatMilliseconds(time.minimum), formatMilliseconds(time.median),
                 formatMilliseconds(time.maximum), formatMegabytes(memory.median), goal, met);
    };
    const double rofiMap = mapped[Rofi].median;
    timeRow("Start-up: " + candidates[Tarvolin].label + ", window mapped", mapped[Tarvolin],
            peak[Tarvolin], "map <= rofi's", mapped[Tarvolin].median <= rofiMap);
    timeRow("Start-up: " + candidates[Tarvolin].label + ", content painted with the start-up done",
            content[Tarvolin], peak[Tarvolin], "<= 1.2 x rofi's map",
            content[Tarvolin].median <= 1.2 * rofiMap);
    timeRow("Start-up: " + candidates[TarvolinLarge].label + ", window mapped",
            mapped[TarvolinLarge], peak[TarvolinLarge], "", std::nullopt);
    timeRow("Start-up: " + candidates[TarvolinLarge].label +
                ", content painted with the start-up done",
            content[TarvolinLarge], peak[TarvolinLarge], "", std::nullopt);
    for (int c : {Rofi, Bare, Empty})
        timeRow("Start-up: " + candidates[c].label + ", window mapped", mapped[c], peak[c],
                "reference", std::nullopt);

    // Processor time is what each program itself did; under load it varies far less
    // than the times from exec.
    for (int c : {Tarvolin, TarvolinLarge, Rofi, Bare, Empty}) {
        const Figures cpu = figures(c, &Sample::cpuUntilReady);
        printRow("Processor time: " + candidates[c].label +
                     (c == Tarvolin || c == TarvolinLarge ? ", until content painted"
                                                          : ", until mapped"),
                 formatMilliseconds(cpu.minimum), formatMilliseconds(cpu.median),
                 formatMilliseconds(cpu.maximum), "", "", std::nullopt);
    }

    const auto ratioRow = [](const std::string &what, double value, const std::string &goal,
                             std::optional<bool> met) {
        printRow(what, "", formatNumber(value), "", "", goal, met);
    };
    struct Reference
    {
        int candidate;
        const char *name;
    };
    for (const Reference &reference :
         {Reference{Rofi, "rofi"}, Reference{Bare, "bare Qt"}, Reference{Empty, "empty Qt"}}) {
        const bool isRofi = reference.candidate == Rofi;
        const double map = mapped[reference.candidate].median;
        ratioRow(std::string("Ratio: Tarvolin mapped / ") + reference.name + " mapped",
                 mapped[Tarvolin].median / map, isRofi ? "<= 1.00" : "",
                 isRofi ? std::optional<bool>(mapped[Tarvolin].median <= map) : std::nullopt);
        ratioRow(std::string("Ratio: Tarvolin content painted / ") + reference.name + " mapped",
                 content[Tarvolin].median / map, isRofi ? "<= 1.20" : "",
                 isRofi ? std::optional<bool>(content[Tarvolin].median <= 1.2 * map)
                        : std::nullopt);
    }
    for (const Reference &reference :
         {Reference{Bare, "bare Qt"}, Reference{Empty, "empty Qt"}, Reference{Rofi, "rofi"}}) {
        const bool isBare = reference.candidate == Bare;
        const double memory = peak[reference.candidate].median;
        ratioRow(std::string("Ratio: Tarvolin peak memory / ") + reference.name,
                 peak[Tarvolin].median / memory, isBare ? "<= 1.00" : "",
                 isBare ? std::optional<bool>(peak[Tarvolin].median <= memory) : std::nullopt);
    }
    const double extra = peak[TarvolinLarge].median - peak[Tarvolin].median;
    printRow("Memory: 100,000 history entries over the default files", "", formatMegabytes(extra),
             "", "", "<= 25 MB", extra <= 25.0);
    std::fprintf(stderr, "%s\n", runs.c_str());
    return 0;
}
