// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks that watch whole programs from outside share: starting and
// ending a program, reading its memory and processor time from /proc, a program
// folder of Tarvolin's own, and a connection to the X server that sees windows
// mapped on the root and their damage. The X server must be one that nothing else
// draws on (scripts/bench starts its own Xvfb).
#include "benchprocess.h"
#include "benchtable.h"
#include "textfiles/textlistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

// After Qt's headers: Xlib defines Bool and Status.
#include "benchx.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Tarvolin::Bench {

// The peak resident memory of the running process, in megabytes. (The rusage of a
// spawned child is no use: it keeps the parent's peak from before the exec.)
inline double peakMegabytes(pid_t pid)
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
inline double cpuMilliseconds(pid_t pid)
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

// The history a program folder was made with, kept beside hist.txt.
inline const QString BenchHistoryFile = QStringLiteral("bench-history.txt");

// Gives the program folder of executable its history back. Tarvolin writes hist.txt
// whenever it ends, SIGTERM included, keeping the newest 401 entries: without this, a
// benchmark of 100,000 entries would have them only in its first run. A folder that
// has no kept history (another program's) is left alone.
inline bool restoreHistory(const std::string &executable)
{
    const QDir dir = QFileInfo(QString::fromStdString(executable)).dir();
    if (!dir.exists(BenchHistoryFile))
        return true;
    const QString history = dir.filePath(QStringLiteral("hist.txt"));
    QFile::remove(history);
    return QFile::copy(dir.filePath(BenchHistoryFile), history);
}

// A program folder of its own: a copy of the executable and of the window module
// beside it, the engine list and the history. The path of the copied executable.
inline std::optional<std::string> makeProgramDir(const QString &dir, const std::string &tarvolin,
                                                 const std::string &engines,
                                                 const QStringList &history)
{
    if (!QDir().mkpath(dir))
        return std::nullopt;
    const QString program = dir + QStringLiteral("/tarvolin");
    const QString executable = QString::fromStdString(tarvolin);
    const QString module =
        QFileInfo(executable).dir().filePath(QStringLiteral("tarvolin-window.so"));
    if (!QFile::copy(executable, program) ||
        !QFile::copy(module, dir + QStringLiteral("/tarvolin-window.so")) ||
        !QFile::copy(QString::fromStdString(engines), dir + QStringLiteral("/search.txt")))
        return std::nullopt;
    SaveTextList(dir + QStringLiteral("/") + BenchHistoryFile, history);
    if (!restoreHistory(program.toStdString()))
        return std::nullopt;
    return program.toStdString();
}

// A rectangle of a window, in window coordinates.
struct Area
{
    int x, y, width, height;
};

// A connection that hears of every window mapped on the root and can watch the
// damage of one of them.
class XWatch
{
public:
    XWatch()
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
    ~XWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XWatch(const XWatch &) = delete;
    XWatch &operator=(const XWatch &) = delete;

    bool ok() const { return m_display != nullptr; }
    Display *display() const { return m_display; }
    Window root() const { return m_root; }
    bool isDamage(const XEvent &event) const { return event.type == m_damageEvent + XDamageNotify; }

    // A program's top-level window: the first sizeable window mapped on the root
    // (toolkits map nothing else at start-up, but an input method might).
    bool isMapOfMainWindow(const XEvent &event)
    {
        if (event.type != MapNotify || event.xmap.event != m_root)
            return false;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, event.xmap.window, &attributes))
            return false;
        return attributes.width >= 100 && attributes.height >= 100;
    }

    // Whether the area holds more than one colour.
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

    // Waits for the map of a new top-level window of the program; None when the
    // program ended or the deadline passed first.
    Window waitForMainWindow(pid_t pid, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (isMapOfMainWindow(event))
                    return event.xmap.window;
            }
            if (hasEnded(pid))
                return None;
            pollDisplay(std::chrono::milliseconds(20));
        }
        return None;
    }

    void drainEvents() { discardEvents(m_display); }

    // Waits until the X server has something to read, or the timeout has passed.
    void pollDisplay(std::chrono::milliseconds timeout)
    {
        pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::max<long long>(timeout.count(), 0)));
    }

private:
    Display *m_display = nullptr;
    Window m_root = None;
    int m_damageEvent = 0;
};

} // namespace Tarvolin::Bench
