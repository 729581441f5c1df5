// SPDX-License-Identifier: GPL-3.0-or-later
// Gain envelopes on mixer sources: the gain at each point and between them to the sample,
// across block edges, after a seek and a detach, at another rate, and refused when malformed.
#include "channel_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace {

// Mixes a constant-level source, so each output sample shows directly the gain in force at that
// frame. dcFile writes the source, at places an envelope point at a byte offset in the source's
// float stream, and scaled gives the 16-bit sample expected for a gain. The tests drain
// decode-only mixers and compare single samples, total lengths or whole renders. Source positions
// count 4 bytes a frame, while mono mixer output counts 2, and the multipliers below depend on
// that difference.
constexpr std::int16_t dc = 16384;  // 0.5 of full scale

// A mono DC source of `frames` at `rate`.
std::filesystem::path dcFile(const TempDir& dir, int rate, std::size_t frames) {
    // The name carries only the rate, so a second call for the same directory and rate rewrites
    // the same file. Callers here keep the frame count equal when they do that.
    const auto path = dir / ("dc" + std::to_string(rate) + ".wav");
    writeWav16(path, rate, 1, std::vector<std::int16_t>(frames, dc));
    return path;
}

// Mono float frames of a stream's own format are 4 bytes.
audio::GainPoint at(std::uint64_t frame, float gain) { return {frame * 4, gain}; }

// Rounds to nearest instead of truncating: 1.5 * 0.250375 * 16384 is 6153.216 and gives 6153. The
// product must fit 16 bits, so a gain of 2 would already be out of range.
std::int16_t scaled(double gain) { return static_cast<std::int16_t>(std::lrint(dc * gain)); }

TEST(Envelope, GainFollowsTheLinesThroughItsPointsToTheSample) {
    TempDir dir;
    const audio::Handle mix = audio::createMixer(8000, 1, audio::MixerMode::decodeOnly);
    const audio::Handle src = audio::openFile(dcFile(dir, 8000, 12000));
    ASSERT_TRUE(audio::addSource(mix, src));
    // Down from unity to 0.25 over frames 1000..3000, held, a step to 0 at 6000, up to 1
    // at 10000; the ramps cross the mixer's block edges (blocks of 2501 frames here).
    ASSERT_TRUE(audio::setEnvelope(src, {at(1000, 1), at(3000, 0.25f), at(6000, 0.25f), at(6000, 0), at(10000, 1)}));
    ASSERT_TRUE(audio::setVolume(src, 1.5f));  // the volume scales on top
    // 5002 bytes are 2501 mono frames, so one block edge falls at 2501 inside the falling ramp and
    // another at 7503 inside the rising one.
    const auto out = drainMixer(mix, 5002);
    ASSERT_EQ(out.size(), 12000u);
    // Frame 2999 is 1999/2000 of the way down: 1 - 0.75 * 0.9995 = 0.250375. Where two points
    // share frame 6000 the later one rules from that frame on, and 5999 still has 0.25. Outside
    // the points, the nearest end point's gain holds.
    const std::pair<std::size_t, double> expected[] = {
        {0, 1},    {999, 1},           {1000, 1},   {2000, 0.625},   {2999, 0.250375}, {3000, 0.25}, {5999, 0.25},
        {6000, 0}, {6001, 1.0 / 4000}, {8000, 0.5}, {9999, 0.99975}, {10000, 1},       {11999, 1},
    };
    for (const auto& [frame, gain] : expected)
        EXPECT_EQ(out[frame], scaled(1.5 * gain)) << "frame " << frame;
    audio::freeChannel(mix);
    audio::freeChannel(src);
}

TEST(Envelope, FollowsTheSourcesOwnPlaceThroughSeeksDetachesAndRates) {
    TempDir dir;
    // The gain at source frame f is f/8000, so an output sample tells which source frame it was
    // read from.
    const std::vector<audio::GainPoint> ramp {at(0, 0), at(8000, 1)};
    {
        SCOPED_TRACE("a seek moves along the envelope");
        const audio::Handle mix = audio::createMixer(8000, 1, audio::MixerMode::decodeOnly);
        const audio::Handle src = audio::openFile(dcFile(dir, 8000, 8000));
        ASSERT_TRUE(audio::addSource(mix, src));
        ASSERT_TRUE(audio::setEnvelope(src, ramp));
        std::vector<std::int16_t> first(100);
        // 200 bytes are frames 0 to 99, so the last one has gain 99/8000, which is 202.75 and
        // rounds to 203.
        ASSERT_EQ(audio::getData(mix, first.data(), 200), 200);
        EXPECT_EQ(first[99], scaled(99.0 / 8000));
        // Leaves 2000 of the 8000 frames, the first of them at gain 6000/8000.
        ASSERT_TRUE(audio::setPosition(src, 6000 * 4));
        const auto rest = drainMixer(mix);
        ASSERT_EQ(rest.size(), 2000u);
        EXPECT_EQ(rest[0], scaled(0.75));
        audio::freeChannel(mix);
        audio::freeChannel(src);
    }
    {
        SCOPED_TRACE("attached again later, from where it stood");
        const audio::Handle mix = audio::createMixer(8000, 1, audio::MixerMode::decodeOnly);
        const audio::Handle src = audio::openFile(dcFile(dir, 8000, 8000));
        ASSERT_TRUE(audio::setEnvelope(src, ramp));
        ASSERT_TRUE(audio::setPosition(src, 2000 * 4));
        // The delay is in mixer bytes: 500 silent frames, then the 6000 frames left after the
        // seek, 6500 in all. The envelope ignores the delay, so output frame 500 has the gain of
        // source frame 2000.
        ASSERT_TRUE(audio::addSource(mix, src, false, 500 * 2));
        const auto out = drainMixer(mix);
        ASSERT_EQ(out.size(), 6500u);
        EXPECT_EQ(out[499], 0);
        EXPECT_EQ(out[500], scaled(0.25));
        audio::freeChannel(mix);
        audio::freeChannel(src);
    }
    {
        SCOPED_TRACE("a source at another rate reads it at the matching place");
        const audio::Handle mix = audio::createMixer(16000, 1, audio::MixerMode::decodeOnly);
        const audio::Handle src = audio::openMemory(shareBytes(readBytes(dcFile(dir, 8000, 8000))));
        ASSERT_TRUE(audio::addSource(mix, src));
        ASSERT_TRUE(audio::setEnvelope(src, ramp));
        const auto out = drainMixer(mix);
        ASSERT_EQ(out.size(), 16000u);
        // Half way in time is half way up; the converter's own ripple is a few steps.
        EXPECT_NEAR(out[8000], scaled(0.5), 8);
        // Mixer frame 12000 at 16000 Hz is source frame 6000 at 8000 Hz, hence 0.75.
        EXPECT_NEAR(out[12000], scaled(0.75), 8);
        audio::freeChannel(mix);
        audio::freeChannel(src);
    }
}

TEST(Envelope, ClearedOrNeverSetLeavesTheOutputAsItWasAndBadOnesAreRefused) {
    TempDir dir;
    const auto path = dcFile(dir, 8000, 3000);
    // Uses EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a lambda
    // that returns one.
    const auto render = [&](bool setAndClear) {
        const audio::Handle mix = audio::createMixer(8000, 1, audio::MixerMode::decodeOnly);
        const audio::Handle src = audio::openFile(path);
        audio::addSource(mix, src);
        if (setAndClear) {
            EXPECT_TRUE(audio::setEnvelope(src, {at(0, 0.5f)}));
            EXPECT_TRUE(audio::setEnvelope(src, audio::GainEnvelope()));
        }
        auto out = drainMixer(mix);
        audio::freeChannel(mix);
        audio::freeChannel(src);
        return out;
    };
    EXPECT_EQ(render(true), render(false));
    EXPECT_EQ(render(false), std::vector<std::int16_t>(3000, dc));

    const audio::Handle src = audio::openFile(path);
    const audio::Handle mix = audio::createMixer(8000, 1, audio::MixerMode::decodeOnly);
    // Each entry breaks one rule: frames going backwards, a gain below 0, one above the limit, and
    // a gain that is not a number. Equal frames are allowed, as the step in the first test needs
    // them.
    for (const std::vector<audio::GainPoint>& bad : std::vector<std::vector<audio::GainPoint>> {
             {at(10, 1), at(5, 1)}, {at(0, -0.1f)}, {at(0, 5.5f)}, {at(0, std::nanf(""))}}) {
        EXPECT_FALSE(audio::setEnvelope(src, bad));
        EXPECT_EQ(audio::lastError(), audio::ErrorCode::badArgument);
    }
    // The handle is live but names a mixer, and envelopes belong to sources, so the error is
    // badHandle and not badArgument.
    EXPECT_FALSE(audio::setEnvelope(mix, {at(0, 1)}));
    EXPECT_EQ(audio::lastError(), audio::ErrorCode::badHandle);
    EXPECT_FALSE(audio::setEnvelope(0, {at(0, 1)}));
    audio::freeChannel(mix);
    audio::freeChannel(src);
}

}  // namespace
