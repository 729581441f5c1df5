// SPDX-License-Identifier: GPL-3.0-or-later
// Where the watermark's copies start over a source: the one schedule the render, the
// preview and the window's waveform strip all follow.
#pragma once

#include "engine/render_settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where a source's tempo came from.
enum class TempoSource { typed, tag, detected };
// "typed", "tag" or "detected": as the report and the waveform strip say it.
std::string_view tempoSourceName(TempoSource source);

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

// Every copy in order of its start, as `settings` place them over the input: whole
// seconds from the first insertion, or with onBeat and a tempo every so many bars from a
// bar; gaps drawn between the interval and its maximum, the first copy jittered, the files
// taking turns, and an end tag last, as the settings ask. Every draw comes from a generator
// seeded by the source's name and the placement settings, so the same input places alike
// on any machine. Empty when insertion is off or no copy fits.
std::vector<CopyPlace> copyPlaces(const RenderSettings& settings, const ScheduleInput& input);

// The start of bar `bar` (1 the first) on the grid of `tempo`, in seconds.
double barStart(const Tempo& tempo, long long bar);

// Where the first copy goes, whether or not it fits.
double firstCopyTime(const RenderSettings& settings);
// The same for a schedule over `tempo` (none: whole seconds), before any jitter.
double firstCopyTime(const RenderSettings& settings, const std::optional<Tempo>& tempo);

}  // namespace engine
