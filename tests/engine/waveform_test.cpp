// SPDX-License-Identifier: GPL-3.0-or-later
// A source's outline for the waveform strip: sampled columns at once, exact ones after,
// and files that cannot give one.
#include "engine/waveform_overview.h"

#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using engine::WaveformReader;
using testing_support::TempDir;

// 8 columns of 1000 mono frames each; column c holds +-(c+1)/10, and column 5 a single
// spike of 0.9 late in its stretch that a sample of its start cannot see.
std::vector<float> columnSteps() {
    std::vector<float> samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float level = static_cast<float>(i / 1000 + 1) / 10;
        samples[i] = i % 2 ? level : -level;
    }
    samples[5900] = 0.9f;
    return samples;
}

TEST(WaveformOverview, SampledColumnsFirstThenEveryFrame) {
    TempDir dir;
    testing_support::writeAudio(dir / "steps.wav", testing_support::Format::wav, 8000, 1, columnSteps());
    const auto reader = WaveformReader::open(dir / "steps.wav", 8);
    ASSERT_TRUE(reader);
    EXPECT_DOUBLE_EQ(reader->overview().seconds, 1.0);
    const std::atomic<bool> go {false};

    reader->sampleColumns(100, 1, go);
    const float step = 1.0f / 32768;  // 16-bit samples
    for (std::size_t c = 0; c < 8; ++c) {
        EXPECT_NEAR(reader->overview().high[c], static_cast<double>(c + 1) / 10, step) << c;
        EXPECT_NEAR(reader->overview().low[c], -static_cast<double>(c + 1) / 10, step) << c;
    }
    EXPECT_EQ(reader->overview().exactColumns, 0u);

    // Two and a half columns read: two are exact, the third still shows its sample.
    EXPECT_FALSE(reader->readExactly(2500, go));
    EXPECT_EQ(reader->overview().exactColumns, 2u);
    reader->sampleColumns(100, 1, go);  // a sample again leaves exact columns and the read alone
    EXPECT_TRUE(reader->readExactly(100000, go));
    EXPECT_TRUE(reader->overview().complete());
    EXPECT_NEAR(reader->overview().high[5], 0.9, 2 * step);
    EXPECT_NEAR(reader->overview().high[2], 0.3, step);
    EXPECT_NEAR(reader->overview().low[7], -0.8, step);
}

TEST(WaveformOverview, StopsWhenToldAndRefusesWhatCannotBeDecoded) {
    TempDir dir;
    ASSERT_TRUE(testing_support::writeTone(dir / "tone.mp3", 3.0, 44100, 2, 440, 0.5, testing_support::Format::mp3));
    const auto mp3 = WaveformReader::open(dir / "tone.mp3", 64);
    ASSERT_TRUE(mp3);
    const std::atomic<bool> stop {true};
    EXPECT_FALSE(mp3->readExactly(1 << 20, stop));
    EXPECT_EQ(mp3->overview().exactColumns, 0u);
    const std::atomic<bool> go {false};
    EXPECT_TRUE(mp3->readExactly(1 << 20, go));
    EXPECT_NEAR(mp3->overview().high[32], 0.5, 0.05);

    testing_support::writeBytes(dir / "text.wav", {std::byte {'h'}, std::byte {'i'}});
    EXPECT_FALSE(WaveformReader::open(dir / "text.wav", 64));
    EXPECT_FALSE(WaveformReader::open(dir / "missing.wav", 64));
}

}  // namespace
