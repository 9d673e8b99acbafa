// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one table that every benchmark prints rows of (scripts/bench prints its head):
// what, min, median, max, peak memory, goal, met. Plain C++, for the benchmarks that
// watch whole programs from outside as well as for those inside the window.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Tarvolin::Bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Minimum, median and maximum of the runs that gave a value; runs without one (NaN)
// are counted as missing.
struct Figures
{
    double minimum = NAN;
    double median = NAN;
    double maximum = NAN;
    std::size_t missing = 0;
};

inline Figures summarise(std::vector<double> values)
{
    Figures figures;
    const std::size_t all = values.size();
    values.erase(
        std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
        values.end());
    figures.missing = all - values.size();
    if (values.empty())
        return figures;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    figures.minimum = values.front();
    figures.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    figures.maximum = values.back();
    return figures;
}

inline std::string formatMilliseconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.2f ms" : "%.1f ms", value);
    return text;
}

inline std::string formatMegabytes(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", value);
    return text;
}

inline std::string formatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

inline void printRow(const std::string &what, const std::string &minimum, const std::string &median,
                     const std::string &maximum, const std::string &memory, const std::string &goal,
                     std::optional<bool> met)
{
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", what.c_str(), minimum.c_str(),
                median.c_str(), maximum.c_str(), memory.c_str(), goal.c_str(),
                met ? (*met ? "met" : "**missed**") : "");
    std::fflush(stdout);
}

} // namespace Tarvolin::Bench
