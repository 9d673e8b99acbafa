// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace Tarvolin::Bench {

// The command lines of the benchmarks: switches ("--verbose") and options with a value
// ("--runs 15"), in any order. False for a name not given here or an option without its
// value.
inline bool
parseCommandLine(int argc, char **argv,
                 const std::map<std::string, std::function<void()>> &switches,
                 const std::map<std::string, std::function<void(const std::string &)>> &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (const auto found = switches.find(name); found != switches.end()) {
            found->second();
            continue;
        }
        const auto found = options.find(name);
        if (found == options.end() || i + 1 >= argc)
            return false;
        found->second(argv[++i]);
    }
    return true;
}

// An option that sets field to its value.
inline std::function<void(const std::string &)> textOption(std::string &field)
{
    return [&field](const std::string &value) { field = value; };
}

// A count from the command line: at least least, whatever was written.
inline int countOption(const std::string &value, int least)
{
    return std::max(least, std::atoi(value.c_str()));
}

} // namespace Tarvolin::Bench
