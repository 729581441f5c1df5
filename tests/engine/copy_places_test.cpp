// SPDX-License-Identifier: GPL-3.0-or-later
// Where copies go: on the beat to the sample, at varied gaps, taking turns, and the end tag.
#include "audio/audio.h"
#include "engine/copy_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace engine;

constexpr long long rate = 44100;

// The sample a start falls on in a 44100 Hz mix, as the mixer takes it.
long long sampleOf(double seconds) {
    static const audio::Handle mixer = audio::createMixer(rate, 1, audio::MixerMode::decodeOnly);
    return static_cast<long long>(audio::secondsToBytes(mixer, seconds) / 2);
}

std::vector<long long> samplesOf(const std::vector<CopyPlace>& places) {
    std::vector<long long> samples;
    for (const CopyPlace& p : places)
        samples.push_back(sampleOf(p.start));
    return samples;
}

// The schedule on the beat worked out in whole samples: beat b of a tempo given as
// twice its BPM starts at floor(b * 60 * rate * 2 / twiceBpm) after beat 1.
struct BeatCase {
    const char* name;
    long long twiceBpm;
    long long firstBeatSamples;
    int everyBars, fromBar;
    long long sourceSamples, watermarkSamples;
    bool keepLength, endTag;
};

std::vector<long long> expectedSamples(const BeatCase& c) {
    std::vector<long long> starts;
    for (long long bar = c.fromBar;; bar += c.everyBars) {
        const long long start = c.firstBeatSamples + (bar - 1) * 4 * 60 * rate * 2 / c.twiceBpm;
        if (start >= c.sourceSamples) break;
        if (c.keepLength && start + c.watermarkSamples > c.sourceSamples) break;
        starts.push_back(start);
    }
    if (c.endTag) {
        const long long tag = std::max(0LL, c.sourceSamples - c.watermarkSamples);
        std::erase_if(starts, [&](long long s) { return s + c.watermarkSamples > tag; });
        starts.push_back(tag);
    }
    return starts;
}

TEST(CopyPlaces, OnTheBeatToTheSample) {
    for (const BeatCase& c : std::vector<BeatCase> {
             {"120 every 4 bars", 240, 0, 4, 1, 60 * rate, 2 * rate, false, false},
             {"128 every 8 from bar 3, ten minutes", 256, 0, 8, 3, 600 * rate, 2 * rate, false, false},
             {"87.5 every 2, beat 1 late, twenty minutes", 175, rate / 4, 2, 1, 1200 * rate, 2 * rate, false, false},
             {"87.5 every bar from bar 17", 175, 0, 1, 17, 300 * rate, rate, false, false},
             {"120 keep-length with a copy longer than a bar", 240, 0, 1, 1, 20 * rate, 3 * rate, true, false},
             {"120 keep-length, a copy ending at the very end", 240, 0, 1, 1, 20 * rate, 2 * rate, true, false},
             {"120 end tag drops the copies it would overlap", 240, 0, 2, 1, 61 * rate / 2, 2 * rate, false, true},
             {"end tag longer than the source starts at 0", 240, 0, 2, 1, rate, 2 * rate, false, true},
         }) {
        RenderSettings settings;
        settings.onBeat = true;
        settings.everyBars = c.everyBars;
        settings.fromBar = c.fromBar;
        settings.keepLength = c.keepLength;
        settings.endTag = c.endTag;
        const double bpm = static_cast<double>(c.twiceBpm) / 2;
        const ScheduleInput input {static_cast<double>(c.sourceSamples) / rate,
                                   {static_cast<double>(c.watermarkSamples) / rate},
                                   "song.mp3",
                                   Tempo {bpm, static_cast<double>(c.firstBeatSamples) / rate, TempoSource::detected}};
        EXPECT_EQ(samplesOf(copyPlaces(settings, input)), expectedSamples(c)) << c.name;
    }
}

TEST(CopyPlaces, SecondsWithoutVariationAreTheFixedSchedule) {
    RenderSettings settings;
    settings.onBeat = true;  // without a tempo: whole seconds
    EXPECT_EQ(samplesOf(copyPlaces(settings, {10.5, {2}, "a.wav", {}})),
              (std::vector<long long> {rate, 4 * rate, 7 * rate, 10 * rate}));
    // A tempo no grid can be drawn from is none.
    for (const double bpm : {0.0, -120.0, std::nan("")})
        EXPECT_EQ(samplesOf(copyPlaces(settings, {10.5, {2}, "a.wav", Tempo {bpm, 0, TempoSource::typed}})),
                  (std::vector<long long> {rate, 4 * rate, 7 * rate, 10 * rate}))
            << bpm;
    // Start times add up the interval, as they always have.
    settings.repeatInterval = 7;
    std::vector<CopyPlace> expected;
    for (double t = 1; t < 7200; t += 7)
        expected.push_back({t, 0});
    EXPECT_EQ(copyPlaces(settings, {7200, {2}, "a.wav", {}}), expected);
}

std::vector<double> gapsOf(const std::vector<CopyPlace>& places) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < places.size(); ++i)
        gaps.push_back(places[i].start - places[i - 1].start);
    return gaps;
}

TEST(CopyPlaces, VariedGapsAndJitterStayInBoundsAndRepeat) {
    RenderSettings settings;
    settings.insertAt = 10;
    settings.repeatInterval = 5;
    settings.repeatIntervalMax = 9;
    settings.jitter = 4;
    const ScheduleInput input {3600, {2}, "live set.mp3", {}};
    const std::vector<CopyPlace> places = copyPlaces(settings, input);
    ASSERT_GT(places.size(), 300u);
    EXPECT_GE(places.front().start, 10);
    EXPECT_LE(places.front().start, 14);
    std::set<double> distinct;
    for (const double gap : gapsOf(places)) {
        EXPECT_GE(gap, 5 - 1e-9);
        EXPECT_LE(gap, 9 + 1e-9);
        distinct.insert(gap);
    }
    EXPECT_GT(distinct.size(), places.size() / 2);  // real-valued, not a few steps

    // The same name and settings place alike; another name, or another setting, does not.
    EXPECT_EQ(copyPlaces(settings, input), places);
    EXPECT_NE(copyPlaces(settings, {3600, {2}, "live set 2.mp3", {}}), places);
    RenderSettings other = settings;
    other.repeatIntervalMax = 10;
    EXPECT_NE(copyPlaces(other, input), places);

    // On the beat the gaps and the jitter are whole bars.
    settings.onBeat = true;
    settings.everyBars = 2;
    settings.repeatIntervalMax = 5;
    settings.jitter = 3;
    settings.fromBar = 2;
    const Tempo tempo {128, 0.5, TempoSource::detected};
    const double bar = 4 * 60 / 128.0;
    const std::vector<CopyPlace> bars = copyPlaces(settings, {600, {2}, "live set.mp3", tempo});
    ASSERT_GT(bars.size(), 20u);
    const double firstBar = (bars.front().start - 0.5) / bar + 1;
    EXPECT_NEAR(firstBar, std::round(firstBar), 1e-9);
    EXPECT_GE(std::round(firstBar), 2);
    EXPECT_LE(std::round(firstBar), 5);
    std::set<long long> barGaps;
    for (const double gap : gapsOf(bars)) {
        const double bars = gap / bar;
        EXPECT_NEAR(bars, std::round(bars), 1e-9);
        barGaps.insert(std::llround(bars));
    }
    EXPECT_EQ(barGaps, (std::set<long long> {2, 3, 4, 5}));
}

TEST(CopyPlaces, WatermarksTakeTurns) {
    RenderSettings settings;
    settings.insertAt = 0;
    settings.repeatInterval = 10;
    settings.moreWatermarks = {{"b.wav", 0}, {"c.wav", 0}};
    const ScheduleInput input {100, {1, 2, 3}, "a.wav", {}};
    std::vector<std::size_t> order;
    for (const CopyPlace& p : copyPlaces(settings, input))
        order.push_back(p.watermark);
    EXPECT_EQ(order, (std::vector<std::size_t> {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));

    settings.rotation = TagRotation::random;
    settings.repeatInterval = 1;
    const std::vector<CopyPlace> random = copyPlaces(settings, {1000, {1, 2, 3}, "a.wav", {}});
    std::vector<int> counts(3);
    for (const CopyPlace& p : random)
        ++counts.at(p.watermark);
    for (const int count : counts)
        EXPECT_GT(count, 250);
    EXPECT_EQ(copyPlaces(settings, {1000, {1, 2, 3}, "a.wav", {}}), random);

    // Keep-length and the end tag take each copy's own length.
    settings.rotation = TagRotation::inTurn;
    settings.repeatInterval = 3;
    settings.keepLength = true;
    settings.endTag = true;
    settings.moreWatermarks = {{"b.wav", 0}};
    const std::vector<CopyPlace> places = copyPlaces(settings, {14, {1, 5}, "a.wav", {}});
    // 0 (1 s), 3 (5 s), 6 (1 s), 9 (5 s, ending at the very end), 12 (1 s); the end tag,
    // the next in turn (5 s), starts at 9 and the copies overlapping it make way.
    EXPECT_EQ(places, (std::vector<CopyPlace> {{0, 0}, {3, 1}, {6, 0}, {9, 1}}));
}

}  // namespace
