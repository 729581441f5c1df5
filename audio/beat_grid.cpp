// SPDX-License-Identifier: GPL-3.0-or-later
// The even beat grid that fits a list of beat times best.
#include "audio/beats.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

struct Line {
    double offset = 0;
    double slope = 0;
};

// The least-squares line of time against number over the beats `keep` marks.
std::optional<Line> fitLine(const std::vector<double>& beats, const std::vector<double>& numbers,
                            const std::vector<bool>& keep) {
    double count = 0, sumN = 0, sumT = 0, sumNN = 0, sumNT = 0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        if (!keep[i]) continue;
        count += 1;
        sumN += numbers[i];
        sumT += beats[i];
        sumNN += numbers[i] * numbers[i];
        sumNT += numbers[i] * beats[i];
    }
    const double spread = count * sumNN - sumN * sumN;
    if (count < 4 || !(spread > 0)) return std::nullopt;
    const double slope = (count * sumNT - sumN * sumT) / spread;
    if (!(slope > 0)) return std::nullopt;
    return Line {(sumT - slope * sumN) / count, slope};
}

}  // namespace

std::optional<BeatGrid> fitBeatGrid(const std::vector<double>& beats, double soundStart) {
    if (beats.size() < 4) return std::nullopt;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i)
        gaps.push_back(beats[i] - beats[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    const double period = gaps[gaps.size() / 2];
    if (!(period > 0)) return std::nullopt;

    // Each beat numbered from the one before, by how many median gaps lie between them: a
    // missed beat skips a number, and a tracker's own period, a little off, cannot make the
    // numbers slip over a long track as counting from the first beat would.
    std::vector<double> numbers(beats.size(), 0);
    for (std::size_t i = 1; i < beats.size(); ++i)
        numbers[i] = numbers[i - 1] + std::max(1.0, std::round((beats[i] - beats[i - 1]) / period));
    std::vector<bool> keep(beats.size(), true);
    std::optional<Line> line = fitLine(beats, numbers, keep);
    // A tracker still finding the beat guesses a few off it: those leave, and the line is
    // fitted again to the beats on it.
    for (int pass = 0; line && pass < 2; ++pass) {
        for (std::size_t i = 0; i < beats.size(); ++i)
            keep[i] = std::abs(beats[i] - (line->offset + line->slope * numbers[i])) <= line->slope / 8;
        line = fitLine(beats, numbers, keep);
    }
    if (!line) return std::nullopt;
    const auto kept = static_cast<std::size_t>(std::find(keep.begin(), keep.end(), true) - keep.begin());
    double first = line->offset + line->slope * numbers[kept];
    const double earliest = soundStart - line->slope / 4;
    first -= std::floor((first - earliest) / line->slope) * line->slope;
    return BeatGrid {60.0 / line->slope, std::max(0.0, first)};
}

}  // namespace audio
