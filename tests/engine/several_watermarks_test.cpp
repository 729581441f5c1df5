// SPDX-License-Identifier: GPL-3.0-or-later
// Several watermark files over one source: each copy plays its file at that file's own
// gain, and the tag level is each file's own.
#include "file_render_fixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace engine;
using testing_support::writeWav16;
namespace fs = std::filesystem;

std::vector<std::int16_t> leftChannelOf(const fs::path& path) {
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(info.channels))
        left.push_back(samples[i]);
    return left;
}

// Half a second of one value on both channels, so a copy's file and gain read off any sample.
void writeLevel(const fs::path& path, std::int16_t value) {
    writeWav16(path, 44100, 2, std::vector<std::int16_t>(44100, value));
}

struct SeveralWatermarksFixture : enginetest::FileRenderFixture {
    SeveralWatermarksFixture() : FileRenderFixture(3) { }
    void SetUp() override {
        writeLevel(dir / "first.wav", 8000);
        writeLevel(dir / "second.wav", 16000);
        writeLevel(dir / "third.wav", 3000);
        writeWav16(dir / "silence.wav", 44100, 2, std::vector<std::int16_t>(2 * 44100 * 11, 0));
        settings.watermarkFile = dir / "first.wav";
        settings.insertAt = 1;
        settings.repeatInterval = 3;
        settings.keepLength = true;
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
    }
    // The left sample 100 frames into each copy of a render of the silent source.
    std::vector<int> copyValues() {
        fileRender.setSettings(settings);
        EXPECT_TRUE(watermark.loadWatermarkFile(settings.watermarkFile));
        EXPECT_TRUE(watermark.loadMoreWatermarkFiles());
        EXPECT_EQ(fileRender.renderFile(dir / "silence.wav"), RenderOutcome::rendered);
        const std::vector<std::int16_t> left = leftChannelOf(dir / "silence_WATERMARKED.wav");
        std::vector<int> values;
        for (const double start : {1, 4, 7, 10})
            values.push_back(left.at(static_cast<std::size_t>(start * 44100) + 100));
        return values;
    }
};

TEST_F(SeveralWatermarksFixture, CopiesTakeTurnsEachAtItsFilesGain) {
    EXPECT_EQ(copyValues(), (std::vector<int> {8000, 8000, 8000, 8000}));

    // 20 log10(1/2): the first at half its level, the second as it is, the third doubled.
    settings.watermarkGainDb = 20 * std::log10(0.5);
    settings.moreWatermarks = {{dir / "second.wav", 0}, {dir / "third.wav", 20 * std::log10(2.0)}};
    const std::vector<int> values = copyValues();
    const std::vector<int> expected {4000, 16000, 6000, 4000};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 2) << "copy " << i;
    EXPECT_EQ(watermark.copyWatermarks(), (std::vector<std::size_t> {0, 1, 2, 0}));
}

TEST_F(SeveralWatermarksFixture, RandomTurnsAreTheSameForEveryRenderOfAFile) {
    settings.repeatInterval = 1;
    settings.rotation = TagRotation::random;
    settings.moreWatermarks = {{dir / "second.wav", 0}};
    copyValues();
    const std::vector<std::size_t> turns = watermark.copyWatermarks();
    ASSERT_EQ(turns.size(), 10u);
    EXPECT_NE(std::count(turns.begin(), turns.end(), 0u), 0);
    EXPECT_NE(std::count(turns.begin(), turns.end(), 1u), 0);
    EXPECT_NE(turns, (std::vector<std::size_t> {0, 1, 0, 1, 0, 1, 0, 1, 0, 1})) << "drawn, not in turn";
    copyValues();
    EXPECT_EQ(watermark.copyWatermarks(), turns);
}

TEST_F(SeveralWatermarksFixture, AFurtherFileThatCannotBeReadStopsTheLoad) {
    settings.moreWatermarks = {{dir / "second.wav", 0}, {dir / "none.wav", 0}};
    fileRender.setSettings(settings);
    EXPECT_FALSE(watermark.loadMoreWatermarkFiles());
    EXPECT_EQ(feedback.messages,
              (std::vector<std::string> {"Can't find watermark file: " + (dir / "none.wav").string()}));
}

}  // namespace
