// SPDX-License-Identifier: GPL-3.0-or-later
// Copies at a level relative to each source: two sources 20 LU apart give copies 20 dB
// apart, with the volume setting scaling on top.
#include "file_render_fixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

namespace {

using namespace engine;
using testing_support::writeTone;
namespace fs = std::filesystem;

std::vector<double> samplesOf(const fs::path& path) {
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<double> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

struct TagLevelFixture : enginetest::FileRenderFixture {
    TagLevelFixture() : FileRenderFixture(4) { }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadWatermark(0.5, 44100, 2));
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
    }
    // The RMS level in dB of what the copies add to `source`: the render with copies
    // less the render without.
    double copiesLevel(const std::string& name, double amplitude) {
        const fs::path source = dir / (name + ".wav");
        EXPECT_TRUE(writeTone(source, 4.5, 44100, 2, 300, amplitude));
        settings.insertWatermark = false;
        settings.suffix = "_bare";
        fileRender.setSettings(settings);
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        settings.insertWatermark = true;
        settings.suffix = "_tagged";
        fileRender.setSettings(settings);
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        const auto bare = samplesOf(dir / (name + "_bare.wav"));
        const auto tagged = samplesOf(dir / (name + "_tagged.wav"));
        EXPECT_EQ(bare.size(), tagged.size());
        double sum = 0;
        for (std::size_t i = 0; i < bare.size() && i < tagged.size(); ++i)
            sum += (tagged[i] - bare[i]) * (tagged[i] - bare[i]);
        return 10 * std::log10(sum / static_cast<double>(bare.size()));
    }
};

TEST_F(TagLevelFixture, SourcesTwentyLuApartGetCopiesTwentyDbApart) {
    settings.tagLevel = -10;
    fileRender.setSettings(settings);
    const double loud = copiesLevel("loud", 0.5);
    const double quiet = copiesLevel("quiet", 0.05);
    EXPECT_NEAR(loud - quiet, 20.0, 0.2);
    // The volume setting scales on top: 50 % is 6 dB less.
    settings.volume = 50;
    fileRender.setSettings(settings);
    EXPECT_NEAR(loud - copiesLevel("half", 0.5), 6.02, 0.2);
    EXPECT_TRUE(feedback.messages.empty());
}

TEST_F(TagLevelFixture, SilentSourceKeepsTheVolumeSettingWithANote) {
    settings.tagLevel = -10;
    fileRender.setSettings(settings);
    const fs::path source = dir / "silent.wav";
    ASSERT_TRUE(writeTone(source, 2.0, 44100, 2, 300, 0.0));
    EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_NE(feedback.messages[0].find("no measurable loudness"), std::string::npos);
    EXPECT_FALSE(watermark.copyGainDb().has_value());
}

TEST_F(TagLevelFixture, CopiesStopAtFiveTimesAndTheGainSaysSo) {
    // The watermark and the source about as loud: +20 LU asks for about 10x.
    settings.tagLevel = 20;
    fileRender.setSettings(settings);
    const fs::path source = dir / "even.wav";
    ASSERT_TRUE(writeTone(source, 2.0, 44100, 2, 1000, 0.5));
    EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
    ASSERT_TRUE(watermark.copyGainDb().has_value());
    EXPECT_NEAR(*watermark.copyGainDb(), 20 * std::log10(5.0), 0.01);
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_NE(feedback.messages[0].find("stop at 5x volume, 6.0 dB under"), std::string::npos) << feedback.messages[0];
}

}  // namespace
