// SPDX-License-Identifier: GPL-3.0-or-later
// The copies' places, computed once from the settings, the lengths and the beat grid.
#include "engine/copy_schedule.h"

#include "engine/setting_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

double firstCopyTime(const RenderSettings& settings) { return std::max(minInsertAt, settings.insertAt); }

namespace {

constexpr int beatsPerBar = 4;

// 64-bit FNV-1a: a hash that is the same on every machine and every run.
std::uint64_t stableHash(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// Every field that places copies, as text, so that changing any of them draws anew.
std::string placementText(const RenderSettings& s, const ScheduleInput& input) {
    std::string text = input.sourceName;
    for (const long long value :
         {static_cast<long long>(s.onBeat), static_cast<long long>(s.everyBars), static_cast<long long>(s.fromBar),
          static_cast<long long>(s.insertAt), static_cast<long long>(s.repeat),
          static_cast<long long>(s.repeatInterval), static_cast<long long>(s.repeatIntervalMax),
          static_cast<long long>(s.jitter), static_cast<long long>(s.endTag), static_cast<long long>(s.keepLength),
          static_cast<long long>(s.rotation), static_cast<long long>(input.watermarkLengths.size())})
        text += '\n' + std::to_string(value);
    return text;
}

// Numbers drawn from a seeded generator, mapped by hand: the standard distributions are
// each library's own, so another machine would draw other numbers from the same seed.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : generator_(seed) { }
    // In [low, high).
    double real(double low, double high) {
        const double unit = static_cast<double>(generator_() >> 11) * 0x1.0p-53;
        return low + (high - low) * unit;
    }
    // In [low, high], both whole; low without a draw when high is no more. Without bias:
    // the few draws above a whole number of spans are thrown back.
    long long whole(long long low, long long high) {
        if (high <= low) return low;
        const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t value = 0;
        do
            value = generator_();
        while (value >= limit);
        return low + static_cast<long long>(value % span);
    }

private:
    std::mt19937_64 generator_;
};

// Which watermark file the copy `index` plays.
class Rotation {
public:
    Rotation(const RenderSettings& settings, std::size_t files, Draws& draws)
        : random_(settings.rotation == TagRotation::random), files_(std::max<std::size_t>(files, 1)), draws_(draws) { }
    std::size_t pick(std::size_t index) {
        if (files_ == 1) return 0;
        if (!random_) return index % files_;
        return static_cast<std::size_t>(draws_.whole(0, static_cast<long long>(files_) - 1));
    }

private:
    bool random_;
    std::size_t files_;
    Draws& draws_;
};

// Copies from `first` on, a gap after each, while they start within the source. Seconds
// add up (t += interval) as they always have, so a long source's copies land on the samples
// they did; bars count whole, and `startOf` turns a bar into its time on the grid.
template <typename Start, typename Gap>
std::vector<CopyPlace> placeCopies(const RenderSettings& settings, const ScheduleInput& input, Rotation& rotation,
                                   Start startOf, double first, Gap nextGap) {
    std::vector<CopyPlace> places;
    for (double step = first;; step += nextGap()) {
        const double start = startOf(step);
        if (!(start < input.sourceLength)) break;
        const std::size_t watermark = rotation.pick(places.size());
        // A copy that ends exactly at the source's end is kept.
        if (settings.keepLength && start + input.watermarkLengths[watermark] > input.sourceLength) break;
        places.push_back({start, watermark});
        if (!settings.repeat) break;
    }
    return places;
}

// The last copy, ending where the source ends; the copies it would overlap make way.
void addEndTag(const RenderSettings& settings, const ScheduleInput& input, Rotation& rotation,
               std::vector<CopyPlace>& places) {
    const std::size_t watermark = rotation.pick(places.size());
    const double length = input.watermarkLengths[watermark];
    if (settings.keepLength && length > input.sourceLength) return;
    const double start = std::max(0.0, input.sourceLength - length);
    std::erase_if(places, [&](const CopyPlace& p) { return p.start + input.watermarkLengths[p.watermark] > start; });
    places.push_back({start, watermark});
}

}  // namespace

double barStart(const Tempo& tempo, long long bar) {
    // From the grid itself, never by adding up beats, so no rounding gathers over a long source.
    return tempo.firstBeat + static_cast<double>((bar - 1) * beatsPerBar) * 60.0 / tempo.bpm;
}

std::vector<CopyPlace> copyPlaces(const RenderSettings& settings, const ScheduleInput& input) {
    if (!settings.insertWatermark || input.watermarkLengths.empty()) return {};
    Draws draws(stableHash(placementText(settings, input)));
    Rotation rotation(settings, input.watermarkLengths.size(), draws);
    std::vector<CopyPlace> places;
    const int jitter = jitterRange.clamp(settings.jitter);
    if (settings.onBeat && input.tempo && validBpm(input.tempo->bpm) && std::isfinite(input.tempo->firstBeat)) {
        const Tempo tempo = *input.tempo;
        const int every = barsRange.clamp(settings.everyBars);
        const int most = std::max(every, barsRange.clamp(settings.repeatIntervalMax));
        const long long first = fromBarRange.clamp(settings.fromBar) + (jitter > 0 ? draws.whole(0, jitter) : 0);
        places = placeCopies(
            settings, input, rotation, [&](double bar) { return barStart(tempo, static_cast<long long>(bar)); },
            static_cast<double>(first), [&] { return static_cast<double>(draws.whole(every, most)); });
    } else {
        // The interval is held at 1 or more so the loop always ends. On the beat the gaps'
        // maximum counts bars: a source without a tempo gets fixed gaps in seconds.
        const int interval = repeatIntervalRange.clamp(settings.repeatInterval);
        const int most = settings.onBeat ? interval : repeatIntervalRange.clamp(settings.repeatIntervalMax);
        const double first = firstCopyTime(settings) + (jitter > 0 ? draws.real(0, jitter) : 0.0);
        places = placeCopies(
            settings, input, rotation, [](double t) { return t; }, first,
            [&] { return most > interval ? draws.real(interval, most) : static_cast<double>(interval); });
    }
    if (settings.endTag) addEndTag(settings, input, rotation, places);
    return places;
}

std::string_view tempoSourceName(TempoSource source) {
    switch (source) {
    case TempoSource::typed:
        return "typed";
    case TempoSource::tag:
        return "tag";
    case TempoSource::detected:
        return "detected";
    }
    return "typed";
}

double firstCopyTime(const RenderSettings& settings, const std::optional<Tempo>& tempo) {
    if (settings.onBeat && tempo) return barStart(*tempo, fromBarRange.clamp(settings.fromBar));
    return firstCopyTime(settings);
}

}  // namespace engine
