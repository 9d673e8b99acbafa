// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "benchtable.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace Tarvolin::Bench {

// Runs on the offscreen platform unless a platform was chosen, so that a
// benchmark needs no display.
inline void useOffscreenPlatformByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline Figures summarise(const QList<double> &milliseconds)
{
    return summarise(std::vector<double>(milliseconds.begin(), milliseconds.end()));
}

inline double millisecondsOf(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Times body once per run; setUp runs before each run, untimed.
inline Figures measure(int runs, const std::function<void()> &setUp,
                       const std::function<void()> &body)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        setUp();
        QElapsedTimer timer;
        timer.start();
        body();
        times.append(millisecondsOf(timer));
    }
    return summarise(times);
}

// A time whose median must stay at or below goal milliseconds.
inline void report(const std::string &what, const Figures &figures, double goal)
{
    printRow(what, formatMilliseconds(figures.minimum), formatMilliseconds(figures.median),
             formatMilliseconds(figures.maximum), "", "<= " + formatMilliseconds(goal),
             figures.median <= goal);
}

// A time shown for comparison, without a goal of its own.
inline void inform(const std::string &what, const Figures &figures)
{
    printRow(what, formatMilliseconds(figures.minimum), formatMilliseconds(figures.median),
             formatMilliseconds(figures.maximum), "", "", std::nullopt);
}

// A ratio of medians that must stay at or below goal.
inline void reportRatio(const std::string &what, double ratio, double goal)
{
    printRow(what, "", formatNumber(ratio), "", "", "<= " + formatNumber(goal), ratio <= goal);
}

// A yes-or-no check.
inline void check(const std::string &what, bool holds)
{
    printRow(what, "", holds ? "yes" : "no", "", "", "yes", holds);
}

inline void note(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
}

} // namespace Tarvolin::Bench
