// SPDX-License-Identifier: GPL-3.0-or-later
// A file render over a settings value and recorded feedback, in a fresh temporary folder.
#pragma once

#include "engine/file_render.h"
#include "temp_dir.h"
#include "test_audio.h"
#include "test_doubles.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace enginetest {

struct FileRenderFixture : ::testing::Test {
    // `seed` fixes the random pan picks.
    explicit FileRenderFixture(std::uint32_t seed) : fileRender {settings, feedback, seed} { }

    // Writes a tone of `seconds` as "wm.wav" in the folder and loads it as the watermark;
    // a failure of either fails the test (wrap the call in ASSERT_NO_FATAL_FAILURE).
    void loadWatermark(double seconds, int rate, int channels) {
        ASSERT_TRUE(testing_support::writeTone(dir / "wm.wav", seconds, rate, channels, 1000, 0.5));
        settings.watermarkFile = dir / "wm.wav";
        fileRender.setSettings(settings);
        ASSERT_TRUE(watermark.loadWatermarkFile(settings.watermarkFile));
    }

    testing_support::TempDir dir;
    engine::RenderSettings settings;
    RecordingFeedback feedback;
    engine::FileRender fileRender;
    engine::WatermarkCopies& watermark = fileRender.watermark();
};

}  // namespace enginetest
