// SPDX-License-Identifier: GPL-3.0-or-later
// Times the re-typing of a query in the next keyboard layout (Pause in the query box):
// a query of 1,000 characters typed in one layout, typed again in the other, from the
// keymap to the new text, key table included. Not goals: compiling a keymap from
// layout names, and reading the X server's keymap as each press does (on $DISPLAY,
// when there is one). Prints rows of the benchmarks' table.
#include "keyboard/layoutretype.h"

#include <QString>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

using namespace Tarvolin;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Runs = 101;
constexpr qsizetype QueryLength = 1000;
constexpr double GoalMilliseconds = 5.0;

double timeOnce(const std::function<void()> &work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string milliseconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.3f ms" : "%.1f ms", value);
    return text;
}

// One row: what, minimum, median, maximum, memory (not measured), goal, met. As in every
// benchmark of the table, the median meets the goal or not: on a shared machine the
// maximum is the scheduler's.
void printTimes(const std::string &what, std::vector<double> times, double goal)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::string met;
    std::string goalText;
    if (goal > 0) {
        goalText = "< " + milliseconds(goal);
        met = median < goal ? "met" : "**missed**";
    }
    std::printf("| %s | %s | %s | %s |  | %s | %s |\n", what.c_str(),
                milliseconds(times.front()).c_str(), milliseconds(median).c_str(),
                milliseconds(times.back()).c_str(), goalText.c_str(), met.c_str());
    std::fflush(stdout);
}

// A query as typed in the wrong layout: words of letters, capitals, digits and signs.
QString queryOf(const QString &pattern)
{
    QString query;
    while (query.size() < QueryLength)
        query += pattern;
    query.truncate(QueryLength);
    return query;
}

std::vector<double> timeRetype(const LayoutKeymap &keymap, int from, int to, const QString &query,
                               QString &retyped)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run)
        times.push_back(timeOnce([&] { retyped = retypeInLayout(keymap, from, to, query); }));
    return times;
}

void timeServerKeymap()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        std::printf("| Re-type: reading the X server's keymap (no display) |  |  |  |  |  |  |\n");
        return;
    }
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    std::vector<double> times;
    if (xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        for (int run = 0; run < 21 && device != -1; ++run) {
            times.push_back(timeOnce([&] {
                xkb_keymap *keymap = xkb_x11_keymap_new_from_device(context, connection, device,
                                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
                xkb_state *state = xkb_x11_state_new_from_device(keymap, connection, device);
                xkb_state_unref(state);
                xkb_keymap_unref(keymap);
            }));
        }
    }
    if (!times.empty())
        printTimes("Re-type: reading the X server's keymap and group, as each press does", times,
                   0);
    xkb_context_unref(context);
    xcb_disconnect(connection);
}

} // namespace

int main()
{
    std::vector<double> compileTimes;
    LayoutKeymap keymap;
    for (int run = 0; run < 5; ++run)
        compileTimes.push_back(
            timeOnce([&] { keymap = LayoutKeymap::fromNames(QStringLiteral("us,ru")); }));
    if (keymap.isNull()) {
        std::fprintf(stderr, "bench_retype: xkbcommon cannot compile the layouts us,ru\n");
        return 1;
    }
    printTimes("Re-type: compiling the keymap us,ru from its names (the tests' stand-in)",
               compileTimes, 0);

    QString retyped;
    const QString english = queryOf(QStringLiteral("Ghbdtn? <jhbc, 'nj z! 12 @#$ "));
    printTimes("Re-type: 1,000 characters, US to Russian",
               timeRetype(keymap, 0, 1, english, retyped), GoalMilliseconds);
    const QString russian = retyped;
    printTimes("Re-type: 1,000 characters, Russian to US",
               timeRetype(keymap, 1, 0, russian, retyped), GoalMilliseconds);
    if (retyped != english) {
        std::fprintf(stderr, "bench_retype: the round trip changed the text\n");
        return 1;
    }
    timeServerKeymap();
    return 0;
}
