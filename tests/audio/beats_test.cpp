// SPDX-License-Identifier: GPL-3.0-or-later
// Beats found in decoded audio, and the grid fitted to them.
#include "audio/audio.h"
#include "audio/beats.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testing_support::clickTrack;
using testing_support::Format;
using testing_support::TempDir;
using testing_support::writeAudio;

// The grid found in `samples` written as a 44100 Hz stereo WAV file.
std::optional<audio::BeatGrid> gridOf(const std::vector<float>& samples) {
    TempDir dir;
    writeAudio(dir / "clicks.wav", Format::wav, 44100, 2, samples);
    const audio::Handle stream = audio::openFile(dir / "clicks.wav");
    EXPECT_NE(stream, 0u);
    const audio::Beats beats = audio::findBeats(stream);
    audio::freeChannel(stream);
    return audio::fitBeatGrid(beats.times, beats.soundStart);
}

TEST(BeatDetection, ClickTracksGiveTheirTempoAndFirstBeat) {
    struct Case {
        double bpm, firstClick;
    };
    for (const Case c : {Case {120, 0}, Case {128, 0}, Case {87.5, 0}, Case {140, 2.3}, Case {100, 5.55}}) {
        const auto grid = gridOf(clickTrack(40, 44100, 2, c.bpm, c.firstClick));
        ASSERT_TRUE(grid) << c.bpm;
        EXPECT_NEAR(grid->bpm, c.bpm, 0.5) << c.bpm;
        // Beat 1 is the first click, though the tracker takes a few beats to lock on.
        EXPECT_NEAR(grid->firstBeat, c.firstClick, 0.03) << c.bpm;
    }
}

TEST(BeatDetection, SilenceHasNoBeats) {
    EXPECT_FALSE(gridOf(std::vector<float>(44100 * 2 * 20, 0.0f)));
    EXPECT_TRUE(audio::findBeats(0).times.empty());
}

TEST(BeatGridFit, FitsEveryBeatSoTheEndDoesNotDrift) {
    // 100.3 BPM with beats up to 8 ms early or late, two of them missed.
    const double period = 60 / 100.3;
    std::vector<double> beats;
    for (int i = 0; i < 600; ++i) {
        if (i == 7 || i == 300) continue;
        beats.push_back(1.25 + i * period + 0.008 * std::sin(i * 1.7));
    }
    const auto grid = audio::fitBeatGrid(beats, 1.25);
    ASSERT_TRUE(grid);
    EXPECT_NEAR(grid->bpm, 100.3, 0.005);
    EXPECT_NEAR(grid->firstBeat, 1.25, 0.002);
    // The 600th beat, six minutes in, lands within a millisecond.
    EXPECT_NEAR(grid->firstBeat + 599 * 60 / grid->bpm, 1.25 + 599 * period, 0.001);

    // The grid reaches back to where the sound starts, on whole beats.
    EXPECT_NEAR(audio::fitBeatGrid(beats, 0.1)->firstBeat, 1.25 - 2 * period, 0.002);

    EXPECT_FALSE(audio::fitBeatGrid({1, 2, 3}));
    EXPECT_FALSE(audio::fitBeatGrid({}));
}

}  // namespace
