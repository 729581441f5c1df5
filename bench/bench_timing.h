// SPDX-License-Identifier: GPL-3.0-or-later
// What the render benchmarks time with: one piece of work in seconds, the median of a few
// runs, renders timed in turns, and the machine's load when they begin.
#pragma once

#include "engine/file_render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

// Each of `renders` rendering `source` `rounds` times, the renders taken in turns so that a
// change in the machine's load falls on all alike: their times, render by render; nothing
// after naming (`nameOf`) the one that did not render.
inline std::optional<std::vector<std::vector<double>>>
renderTimesInTurns(const std::vector<std::unique_ptr<engine::FileRender>>& renders, const std::string& source,
                   int rounds, const std::function<const char*(std::size_t)>& nameOf) {
    std::vector<std::vector<double>> times(renders.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < renders.size(); ++i) {
            bool rendered = false;
            times[i].push_back(
                secondsOf([&] { rendered = renders[i]->renderFile(source) == engine::RenderOutcome::rendered; }));
            if (!rendered) {
                std::fprintf(stderr, "%s did not render\n", nameOf(i));
                return std::nullopt;
            }
        }
    }
    return times;
}

// A loaded machine slows every case; the figures are read against this line.
inline void printLoadAverage() {
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("load average at the start: %s\n", load.c_str());
}

}  // namespace bench
