// SPDX-License-Identifier: GPL-3.0-or-later
// Gain envelopes: straight lines between points, walked segment by segment through a block.
#include "audio/gain_envelope.h"

#include <algorithm>
#include <limits>

namespace audio::detail {

bool validEnvelope(const std::vector<GainPoint>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float gain = points[i].gain;
        if (!(gain >= 0.0f && gain <= 5.0f)) return false;  // NaN fails too
        if (i > 0 && points[i].position < points[i - 1].position) return false;
    }
    return true;
}

void applyEnvelope(const std::vector<GainPoint>& points, std::uint64_t frameBytes, double first, double step,
                   float* samples, std::size_t frames, int channels) {
    if (points.empty() || frames == 0) return;
    const std::size_t count = points.size();
    const auto frameOf = [&](std::size_t i) { return static_cast<double>(points[i].position / frameBytes); };
    // The segment the walk is in: gain `from + slope * (x - start)` for x below `end`.
    double start = 0, end = -1, from = 0, slope = 0;
    // The first point after the walk's place: found by halving, as a long envelope (a dip
    // under each of thousands of copies) is walked a block at a time.
    auto next = static_cast<std::size_t>(
        std::partition_point(points.begin(), points.end(),
                             [&](const GainPoint& p) { return static_cast<double>(p.position / frameBytes) <= first; })
        - points.begin());
    for (std::size_t k = 0; k < frames; ++k) {
        const double x = first + static_cast<double>(k) * step;
        if (x >= end) {
            // Points at one place (a step) are passed over together: the segment found
            // always has a length.
            while (next < count && frameOf(next) <= x)
                ++next;
            if (next == 0 || next == count) {
                from = points[next == 0 ? 0 : count - 1].gain;
                slope = 0;
                start = x;
                end = next == 0 ? frameOf(0) : std::numeric_limits<double>::infinity();
            } else {
                start = frameOf(next - 1);
                end = frameOf(next);
                from = points[next - 1].gain;
                slope = (points[next].gain - from) / (end - start);
            }
        }
        const auto gain = static_cast<float>(from + slope * (x - start));
        float* frame = samples + k * static_cast<std::size_t>(channels);
        for (int c = 0; c < channels; ++c)
            frame[c] *= gain;
    }
}

}  // namespace audio::detail
