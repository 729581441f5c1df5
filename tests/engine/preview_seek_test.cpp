// SPDX-License-Identifier: GPL-3.0-or-later
// The seek of a preview, on a decode-only mixer where every delay shows to the sample:
// the source moves, and the copies come back where the source reaches their times.
#include "channel_helpers.h"
#include "temp_dir.h"
#include "test_audio.h"
#include "test_doubles.h"

#include "audio/audio.h"
#include "engine/file_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using testing_support::TempDir;
using Clicks = std::vector<std::pair<std::size_t, int>>;

constexpr int rate = 8000;
constexpr std::int16_t copyClick = 20000;
constexpr std::int16_t sourceClick = 10000;

// 8000 Hz mono, silent but for clicks of `value` at the given frames.
void writeClicks(const std::filesystem::path& path, std::size_t frames, const std::vector<std::size_t>& at,
                 std::int16_t value) {
    std::vector<std::int16_t> samples(frames, 0);
    for (const std::size_t frame : at)
        samples[frame] = value;
    testing_support::writeWav16(path, rate, 1, samples);
}

// Output frame, counted from `from`, and value of every sample that is not silent.
Clicks clicksAfter(const std::vector<std::int16_t>& out, std::size_t from) {
    Clicks clicks;
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i] != 0) clicks.emplace_back(i - from, out[i]);
    return clicks;
}

// Bytes of the float mono source at `seconds`.
std::uint64_t sourceBytes(double seconds) { return static_cast<std::uint64_t>(seconds * rate) * 4; }

TEST(PreviewSeek, CopiesComeBackAtTheirTimesFromTheSeekPoint) {
    // A 10 s source with copies at 1, 4 and 7 s and a click of its own at 6 s.
    struct Case {
        const char* label;
        double playedFirst;  // seconds pulled before the seek
        double seek;         // seconds into the source
        Clicks clicks;
    };
    const Case cases[] = {
        {"forward past two copies, one of them sounding", 4.0005, 5.0, {{8000, sourceClick}, {16000, copyClick}}},
        {"exactly at a copy's start drops it", 2.5, 4.0, {{16000, sourceClick}, {24000, copyClick}}},
        {"backward: copies that had played sound again from their beginning",
         7.5,
         0.5,
         {{4000, copyClick}, {28000, copyClick}, {44000, sourceClick}, {52000, copyClick}}},
        {"to the start brings every copy back",
         2.5,
         0.0,
         {{8000, copyClick}, {32000, copyClick}, {48000, sourceClick}, {56000, copyClick}}},
    };
    TempDir dir;
    writeClicks(dir / "tag.wav", 10, {0}, copyClick);
    writeClicks(dir / "song.wav", 10 * rate, {6 * rate}, sourceClick);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::RenderSettings settings;
        enginetest::RecordingFeedback feedback;
        engine::FileRender render(settings, feedback, 1);
        ASSERT_TRUE(render.watermark().loadWatermarkFile(dir / "tag.wav"));
        render.setPreviewMixer(audio::createMixer(rate, 1, audio::MixerMode::decodeOnly));
        ASSERT_EQ(render.previewFile(dir / "song.wav"), engine::RenderOutcome::previewed);
        ASSERT_EQ(render.watermark().copies().size(), 3u);
        const std::vector<std::uint64_t> offsets = render.watermark().copyOffsets();

        const auto played = static_cast<std::size_t>(c.playedFirst * rate);
        std::vector<std::int16_t> out(played);
        ASSERT_EQ(audio::getData(render.previewMixer(), out.data(), played * 2), std::int64_t(played * 2));
        EXPECT_TRUE(render.seekPreview(c.seek / 10));
        EXPECT_EQ(audio::position(render.sourceChannel()), sourceBytes(c.seek));
        const auto rest = testing_support::drainMixer(render.previewMixer());
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_EQ(clicksAfter(out, played), c.clicks);
        // The scheduled times stay as they were for the next seek.
        EXPECT_EQ(render.watermark().copyOffsets(), offsets);
    }
}

// Fades and ducking on the preview: after a seek the music's dip and the copy's fade are
// where the render has them, counted from the seek point.
TEST(PreviewSeek, FadesAndDuckingFollowTheSeek) {
    TempDir dir;
    constexpr std::int16_t quarter = 8192;
    testing_support::writeWav16(dir / "tag.wav", rate, 1, std::vector<std::int16_t>(rate, quarter));
    testing_support::writeWav16(dir / "song.wav", rate, 1, std::vector<std::int16_t>(10 * rate, quarter));
    engine::RenderSettings settings;
    settings.fadeMs = 100;  // 800 frames
    settings.duckDb = 6;
    settings.duckAttackMs = 100;
    settings.duckReleaseMs = 100;
    enginetest::RecordingFeedback feedback;
    engine::FileRender render(settings, feedback, 1);
    ASSERT_TRUE(render.watermark().loadWatermarkFile(dir / "tag.wav"));
    render.setPreviewMixer(audio::createMixer(rate, 1, audio::MixerMode::decodeOnly));
    ASSERT_EQ(render.previewFile(dir / "song.wav"), engine::RenderOutcome::previewed);
    std::vector<std::int16_t> played(2 * rate + rate / 2);
    ASSERT_EQ(audio::getData(render.previewMixer(), played.data(), played.size() * 2),
              static_cast<std::int64_t>(played.size() * 2));
    // Half way down the attack before the copy at 1 s, the music alone.
    const auto mixed = [](double music, double copy) {
        const float sum = 0.25f * static_cast<float>(music) + 0.25f * static_cast<float>(copy);
        return static_cast<std::int16_t>(std::lrint(sum * 32768.0f));
    };
    const auto floor = static_cast<float>(std::pow(10.0, -6.0 / 20));
    EXPECT_EQ(played[rate - 400], mixed(1 - (1 - floor) / 2, 0));

    // To 3.5 s: the attack before the copy at 4 s begins 0.4 s on, the copy 0.5 s on.
    ASSERT_TRUE(render.seekPreview(0.35));
    const auto out = testing_support::drainMixer(render.previewMixer());
    ASSERT_EQ(out.size(), 6u * rate + rate / 2);
    EXPECT_EQ(out[3200], mixed(1, 0));
    EXPECT_EQ(out[3600], mixed(1 - (1 - floor) / 2, 0));
    EXPECT_EQ(out[4000], mixed(floor, 0));
    EXPECT_EQ(out[4400], mixed(floor, 0.5));
    EXPECT_EQ(out[4800], mixed(floor, 1));
    EXPECT_EQ(out[4000 + rate - 1], mixed(floor, 0));
    EXPECT_EQ(out[4000 + rate + 400], mixed(1 - (1 - floor) / 2, 0));
    EXPECT_EQ(out[4000 + rate + 800], mixed(1, 0));
}

TEST(PreviewSeek, WithoutCopiesOnlyTheSourceMovesAndWithoutASourceNothing) {
    TempDir dir;
    writeClicks(dir / "song.wav", 10 * rate, {6 * rate}, sourceClick);
    engine::RenderSettings settings;
    settings.insertWatermark = false;
    enginetest::RecordingFeedback feedback;
    engine::FileRender render(settings, feedback, 1);
    render.setPreviewMixer(audio::createMixer(rate, 1, audio::MixerMode::decodeOnly));
    ASSERT_EQ(render.previewFile(dir / "song.wav"), engine::RenderOutcome::previewed);
    EXPECT_TRUE(render.seekPreview(0.5));
    EXPECT_EQ(clicksAfter(testing_support::drainMixer(render.previewMixer()), 0), (Clicks {{rate, sourceClick}}));

    // A press before the bar's left edge is a seek to the start.
    EXPECT_TRUE(render.seekPreview(-0.2));
    EXPECT_EQ(audio::position(render.sourceChannel()), 0u);

    // No source open (it could not be opened): nothing to move, nothing breaks.
    ASSERT_EQ(render.previewFile(dir / "missing.wav"), engine::RenderOutcome::sourceFailed);
    EXPECT_FALSE(render.seekPreview(0.4));
    EXPECT_EQ(feedback.errorBoxes.size(), 1u);
}

}  // namespace
