// SPDX-License-Identifier: GPL-3.0-or-later
// Options for where the copies go: the first insertion and the interval in seconds, or
// every so many bars on the source's beat, the gaps drawn from a range, the first copy's
// jitter and the end tag.
#pragma once

#include "engine/render_settings.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace cli {

// An interval as given: "N", or "N-M" for gaps drawn between the two.
struct IntervalChoice {
    int interval = 0;
    std::optional<int> maximum;
};

// The intervals given on the command line, applied once the parse is done.
struct PlacementChoices {
    std::optional<IntervalChoice> seconds;  // --every
    std::optional<IntervalChoice> bars;     // --every-bars
};

// Declares these options on `app`, writing into `settings` and `choices`.
void addPlacementOptions(CLI::App& app, engine::RenderSettings& settings, PlacementChoices& choices);

// The given intervals onto `settings` (after a preset's): an interval given alone holds
// its gaps fixed, a range draws them. Empty, or the error when a range in seconds is
// given for copies on the beat.
std::string applyPlacementChoices(const PlacementChoices& choices, engine::RenderSettings& settings);

}  // namespace cli
