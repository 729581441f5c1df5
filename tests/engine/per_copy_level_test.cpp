// SPDX-License-Identifier: GPL-3.0-or-later
// A level per copy: over a source with a silent, a quiet and a loud part, each copy's gain
// follows libebur128's short-term loudness of the 3 s around it, measured here on its own,
// held within the range of the whole track's gain, and the copies in the output differ so.
#include "file_render_fixture.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr int rate = 44100;

std::vector<float> samplesOf(const fs::path& path) {
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// libebur128's loudness of stereo frames [from, to): short-term (the window ending at `to`)
// or integrated; nothing for silence.
std::optional<double> loudness(const std::vector<float>& samples, std::size_t from, std::size_t to, bool shortTerm) {
    ebur128_state* state = ebur128_init(2, rate, shortTerm ? EBUR128_MODE_S : EBUR128_MODE_I);
    ebur128_add_frames_float(state, samples.data() + 2 * from, to - from);
    double value = 0;
    const int status = shortTerm ? ebur128_loudness_shortterm(state, &value) : ebur128_loudness_global(state, &value);
    ebur128_destroy(&state);
    if (status != EBUR128_SUCCESS || !std::isfinite(value) || value < -70) return std::nullopt;
    return value;
}

struct PerCopyLevelFixture : enginetest::FileRenderFixture {
    PerCopyLevelFixture() : FileRenderFixture(6) { }
    fs::path source;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadWatermark(0.5, rate, 2));
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
        // Silent to 3 s, a quiet tone to 7.5 s, one 20 dB louder to 12 s.
        std::vector<float> music = testing_support::sine(12 * rate, 2, rate, 300, 0.5);
        for (std::size_t i = 0; i < music.size(); ++i)
            music[i] *= i < 2 * 3 * rate ? 0.0f : i < 2 * 15 * rate / 2 ? 0.1f : 1.0f;
        source = dir / "parts.wav";
        testing_support::writeAudio(source, testing_support::Format::wav, rate, 2, music);
        settings.tagLevel = -10;
        settings.tagLevelPerCopy = true;
    }
    std::vector<float> render(const std::string& suffix) {
        settings.suffix = suffix;
        fileRender.setSettings(settings);
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        return samplesOf(dir / ("parts" + suffix + ".wav"));
    }
};

TEST_F(PerCopyLevelFixture, EachCopyFollowsTheMusicAroundItWithinTheRange) {
    const std::vector<float> music = samplesOf(source);
    const std::optional<double> integrated = loudness(music, 0, music.size() / 2, false);
    const std::optional<double> watermarkLoudness = loudness(samplesOf(dir / "wm.wav"), 0, rate / 2, false);
    ASSERT_TRUE(integrated && watermarkLoudness);
    const double wholeGain = *integrated - 10 - *watermarkLoudness;
    // Copies at 1, 4, 7 and 10 s, 0.5 s long: the 3 s centred on each middle, the first
    // moved to start at 0.
    const std::size_t windowEnds[]
        = {3 * rate, 5 * rate + 3 * rate / 4, 8 * rate + 3 * rate / 4, 11 * rate + 3 * rate / 4};
    for (const double range : {40.0, 6.0}) {
        SCOPED_TRACE(range);
        settings.perCopyRangeDb = range;
        settings.insertWatermark = false;
        const std::vector<float> bare = render("_bare");
        settings.insertWatermark = true;
        const std::vector<float> tagged = render("_tagged");
        ASSERT_EQ(bare.size(), tagged.size());
        const std::vector<double>& gains = watermark.copyGainsDb();
        ASSERT_EQ(gains.size(), 4u);
        ASSERT_TRUE(watermark.copyGainDb().has_value());
        EXPECT_NEAR(*watermark.copyGainDb(), wholeGain, 0.05);
        std::vector<double> expected;
        for (const std::size_t end : windowEnds) {
            const std::optional<double> around = loudness(music, end - 3 * rate, end, true);
            expected.push_back(around ? wholeGain + std::clamp(*around - *integrated, -range, range) : wholeGain);
        }
        EXPECT_DOUBLE_EQ(expected[0], wholeGain);  // over silence: the whole track's gain
        for (std::size_t i = 0; i < gains.size(); ++i)
            EXPECT_NEAR(gains[i], expected[i], 0.05) << "copy " << i;
        // The quiet and the loud part are 20 dB apart: their copies as far as the range lets.
        EXPECT_NEAR(gains[3] - gains[1], std::min(expected[3] - expected[1], 2 * range), 0.05);

        // What the copies add to the output, against the gains they were given.
        const auto copyLevel = [&](std::size_t copy) {
            const std::size_t from = (1 + 3 * copy) * rate;
            double sum = 0;
            for (std::size_t i = 2 * from; i < 2 * (from + rate / 2); ++i)
                sum += (tagged[i] - bare[i]) * (tagged[i] - bare[i]);
            return 10 * std::log10(sum);
        };
        EXPECT_NEAR(copyLevel(3) - copyLevel(1), gains[3] - gains[1], 0.1);
        EXPECT_NEAR(copyLevel(0) - copyLevel(1), gains[0] - gains[1], 0.1);
    }
    EXPECT_TRUE(feedback.messages.empty());
}

TEST_F(PerCopyLevelFixture, ThePreviewGivesTheCopiesTheRendersGains) {
    render("_rendered");
    const std::vector<double> rendered = watermark.copyGainsDb();
    ASSERT_EQ(rendered.size(), 4u);
    fileRender.setPreviewMixer(audio::createMixer(rate, 2, audio::MixerMode::decodeOnly));
    ASSERT_EQ(fileRender.previewFile(source), RenderOutcome::previewed);
    EXPECT_EQ(watermark.copyGainsDb(), rendered);
    // The volume slider moved while it plays keeps each copy at its own level.
    watermark.setCopyVolumeAtLevel(50);
    for (std::size_t i = 0; i < rendered.size(); ++i)
        EXPECT_NEAR(audio::volumeOf(watermark.copies()[i]), 0.5 * std::pow(10.0, rendered[i] / 20), 1e-6);
    // A seek attaches the copies again; their levels stay.
    ASSERT_TRUE(fileRender.seekPreview(0.1));
    EXPECT_NEAR(audio::volumeOf(watermark.copies()[3]), 0.5 * std::pow(10.0, rendered[3] / 20), 1e-6);
}

TEST_F(PerCopyLevelFixture, CopiesPastFiveTimesAreHeldAndCounted) {
    // The loud part asks for far more than 5x: its copies are held, the quiet part's not.
    settings.tagLevel = 20;
    settings.volume = 500;
    settings.perCopyRangeDb = 0;
    render("_held");
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_NE(feedback.messages[0].find(": 4 of 4 copies stop at 5x volume, up to "), std::string::npos)
        << feedback.messages[0];
    for (const double gain : watermark.copyGainsDb())
        EXPECT_NEAR(gain, 0.0, 1e-9);
}

TEST_F(PerCopyLevelFixture, ASourceShorterThanTheWindowGivesEveryCopyTheWholeTracksGain) {
    ASSERT_TRUE(testing_support::writeTone(dir / "short.wav", 2.5, rate, 2, 300, 0.3));
    source = dir / "short.wav";
    settings.repeatInterval = 1;
    settings.suffix = "_short";
    fileRender.setSettings(settings);
    ASSERT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
    ASSERT_EQ(watermark.copyGainsDb().size(), 2u);
    ASSERT_TRUE(watermark.copyGainDb().has_value());
    for (const double gain : watermark.copyGainsDb())
        EXPECT_EQ(gain, *watermark.copyGainDb());
}

}  // namespace
