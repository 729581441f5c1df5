// SPDX-License-Identifier: GPL-3.0-or-later
// Where the watermark's copies start over a source: the one schedule the render, the
// preview and the window's waveform strip all follow.
#pragma once

#include "engine/render_settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Where a source's tempo came from.
enum class TempoSource { typed, tag, detected };

// A source's beat grid: beat 1 of bar 1 at `firstBeat` seconds, a beat every 60 / bpm
// seconds after it, four beats a bar.
struct Tempo {
    double bpm = 120;
    double firstBeat = 0;
    TempoSource source = TempoSource::typed;
    bool operator==(const Tempo&) const = default;
};

// One copy: where it starts, in seconds from the source's start, and which watermark file
// it plays (0 the first, i the i-th of the settings' moreWatermarks).
struct CopyPlace {
    double start = 0;
    std::size_t watermark = 0;
    bool operator==(const CopyPlace&) const = default;
};

// What a schedule needs beside the settings.
struct ScheduleInput {
    double sourceLength = 0;
    // Each watermark file's length in seconds, in the order CopyPlace::watermark counts;
    // at least one.
    std::vector<double> watermarkLengths;
    // The source's file name without its folder: with the settings it seeds every random
    // choice, so a rerun, another machine and the preview place the copies alike.
    std::string sourceName;
    // The beat grid for copies on the beat; none: whole seconds.
    std::optional<Tempo> tempo;
};

// Every copy in order of its start, as `settings` place them over the input. Empty when
// insertion is off or no copy fits.
std::vector<CopyPlace> copyPlaces(const RenderSettings& settings, const ScheduleInput& input);

// The start of each copy of a watermark `watermarkLength` seconds long over a source
// `sourceLength` seconds long, placed in whole seconds (first insertion, repeat interval,
// keep-length).
std::vector<double> copyStartTimes(const RenderSettings& settings, double sourceLength, double watermarkLength);

// Where the first copy goes, whether or not it fits.
double firstCopyTime(const RenderSettings& settings);

}  // namespace engine
