// SPDX-License-Identifier: GPL-3.0-or-later
// The copies' start times, computed once from the settings and the two lengths.
#include "engine/copy_schedule.h"

#include "engine/setting_lists.h"

#include <algorithm>

namespace engine {

double firstCopyTime(const RenderSettings& settings) { return std::max(minInsertAt, settings.insertAt); }

std::vector<double> copyStartTimes(const RenderSettings& settings, double sourceLength, double watermarkLength) {
    std::vector<double> starts;
    if (!settings.insertWatermark) return starts;
    // The interval is held at 1 or more so the loop always ends.
    const int interval = repeatIntervalRange.clamp(settings.repeatInterval);
    // Times accumulate by adding the interval, as they always have, so a long source's
    // last copies land on the very samples they did before.
    for (double t = firstCopyTime(settings); t < sourceLength; t += interval) {
        // A copy that ends exactly at the source's end is kept.
        if (settings.keepLength && t + watermarkLength > sourceLength) break;
        starts.push_back(t);
        if (!settings.repeat) break;
    }
    return starts;
}

}  // namespace engine

namespace engine {

std::vector<CopyPlace> copyPlaces(const RenderSettings& settings, const ScheduleInput& input) {
    std::vector<CopyPlace> places;
    const double length = input.watermarkLengths.empty() ? 0 : input.watermarkLengths.front();
    const std::size_t files = 1 + settings.moreWatermarks.size();
    for (const double start : copyStartTimes(settings, input.sourceLength, length))
        places.push_back({start, std::min(places.size() % files, input.watermarkLengths.size() - 1)});
    return places;
}

}  // namespace engine
