#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Tarvolin::Bench {

// Runs on the offscreen platform unless a platform was chosen, so that a
// benchmark needs no display.
inline void useOffscreenPlatformByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

struct Figures
{
    double median = 0;
    double minimum = 0;
    double maximum = 0;
};

inline Figures summarise(QList<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    const qsizetype n = milliseconds.size();
    const double median =
        n % 2 ? milliseconds.at(n / 2) : (milliseconds.at(n / 2 - 1) + milliseconds.at(n / 2)) / 2;
    return {median, milliseconds.first(), milliseconds.last()};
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
        times.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return summarise(times);
}

inline void report(const char *what, const Figures &figures, double goal)
{
    std::printf("%-62s median %8.3f ms  (min %8.3f, max %8.3f)  goal < %g ms  %s\n", what,
                figures.median, figures.minimum, figures.maximum, goal,
                figures.median < goal ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace Tarvolin::Bench
