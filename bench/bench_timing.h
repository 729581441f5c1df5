// SPDX-License-Identifier: GPL-3.0-or-later
// What the render benchmarks time with: one piece of work in seconds, the median of a few
// runs, and the machine's load when they begin.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A loaded machine slows every case; the figures are read against this line.
inline void printLoadAverage() {
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("load average at the start: %s\n", load.c_str());
}

}  // namespace bench
