// SPDX-License-Identifier: GPL-3.0-or-later
// Fades and ducking in a rendered file, to the sample: a constant watermark over silence
// shows each copy's fade, a constant source under a silent watermark shows the dips.
#include "file_render_fixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace engine;
using testing_support::writeWav16;
namespace fs = std::filesystem;

constexpr int rate = 44100;
constexpr std::int16_t half = 16384;  // 0.5 of full scale

// The left channel of a 16-bit stereo file.
std::vector<short> leftOf(const fs::path& path) {
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    std::vector<short> left;
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(info.channels))
        left.push_back(samples[i]);
    return left;
}

// A full-scale half at `gain`, rounded as the mixer rounds its float mix.
short halfAt(double gain) { return static_cast<short>(std::lrint(0.5f * static_cast<float>(gain) * 32768.0f)); }

void writeConstant(const fs::path& path, double seconds, std::int16_t value) {
    writeWav16(path, rate, 2, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate) * 2, value));
}

struct CopyShapeFixture : enginetest::FileRenderFixture {
    CopyShapeFixture() : FileRenderFixture(5) { }
    void SetUp() override {
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
    }
    // Loads a 1 s watermark of `value` and renders `source`; the left channel of the output.
    std::vector<short> render(const fs::path& source, std::int16_t watermarkValue) {
        writeConstant(dir / "wm.wav", 1.0, watermarkValue);
        settings.watermarkFile = dir / "wm.wav";
        fileRender.setSettings(settings);
        EXPECT_TRUE(watermark.loadWatermarkFile(settings.watermarkFile));
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        return leftOf(dir / (source.stem().string() + "_WATERMARKED.wav"));
    }
};

TEST_F(CopyShapeFixture, EachCopyFadesInFromSilenceAndOutToSilence) {
    const fs::path source = dir / "silence.wav";
    writeConstant(source, 3.0, 0);
    settings.repeat = false;  // one copy, at 1 s, of 44100 frames
    struct Case {
        int fadeMs;
        std::size_t fadeFrames;  // as clamped on this copy
    };
    for (const Case c : {Case {100, 4410}, Case {800, 22049}, Case {10000, 22049}}) {
        SCOPED_TRACE(c.fadeMs);
        settings.fadeMs = c.fadeMs;
        const std::vector<short> out = render(source, half);
        ASSERT_EQ(out.size(), 3u * rate);
        const auto copy = [&](std::size_t frame) { return out[rate + frame]; };
        const std::size_t last = rate - 1;
        EXPECT_EQ(copy(0), 0);
        EXPECT_EQ(copy(1), halfAt(1.0 / c.fadeFrames));
        EXPECT_EQ(copy(c.fadeFrames / 2), halfAt(static_cast<double>(c.fadeFrames / 2) / c.fadeFrames));
        EXPECT_EQ(copy(c.fadeFrames), half);
        EXPECT_EQ(copy(last / 2), half);
        EXPECT_EQ(copy(last - c.fadeFrames), half);
        EXPECT_EQ(copy(last - 1), halfAt(1.0 / c.fadeFrames));
        EXPECT_EQ(copy(last), 0);
        // Never over the copy's own level, even where the two fades meet.
        EXPECT_EQ(*std::max_element(out.begin(), out.end()), half);
    }
    // Without a fade the copy starts and ends at its full level.
    settings.fadeMs = 0;
    const std::vector<short> plain = render(source, half);
    EXPECT_EQ(plain[rate], half);
    EXPECT_EQ(plain[2 * rate - 1], half);
}

TEST_F(CopyShapeFixture, TheMusicDipsUnderEachCopyAndCloseCopiesShareOneDip) {
    const fs::path source = dir / "steady.wav";
    writeConstant(source, 5.5, half);
    settings.keepLength = true;  // two copies: at 1 s and at 3 s or 4 s
    settings.duckDb = 6;
    settings.duckAttackMs = 100;  // 4410 frames
    const double floor = std::pow(10.0, -6.0 / 20);
    struct Case {
        int interval;  // copies at 1 s, 1 + interval s, ...: each 1 s long
        int releaseMs;
        std::size_t release;  // in frames
        bool sharedDip;       // the second copy comes before the first's release and the next attack are done
    };
    for (const Case c : {Case {3, 500, 22050, false}, Case {2, 1000, 44100, true}}) {
        SCOPED_TRACE(c.interval);
        settings.repeatInterval = c.interval;
        settings.duckReleaseMs = c.releaseMs;
        const std::vector<short> out = render(source, 0);
        ASSERT_EQ(out.size(), 5u * rate + rate / 2);
        EXPECT_EQ(out[0], half);
        EXPECT_EQ(out[rate - 4410], half);                         // the attack begins
        EXPECT_EQ(out[rate - 2205], halfAt(1 - (1 - floor) / 2));  // half way down
        EXPECT_EQ(out[rate], halfAt(floor));                       // down where the copy starts
        EXPECT_EQ(out[2 * rate - 1], halfAt(floor));               // the copy's last frame
        const std::size_t second = static_cast<std::size_t>(1 + c.interval) * rate;
        // The release of the dip, from the end of its last copy.
        const std::size_t releaseFrom = c.sharedDip ? second + rate : 2 * rate;
        EXPECT_EQ(out[releaseFrom], halfAt(floor));
        EXPECT_EQ(out[releaseFrom + c.release / 2], halfAt(floor + (1 - floor) / 2));
        EXPECT_EQ(out[releaseFrom + c.release], half);
        // Between the copies: back up, or held down throughout.
        EXPECT_EQ(out[second - 4410], c.sharedDip ? halfAt(floor) : half);
        EXPECT_EQ(out[2 * rate + c.release / 2], c.sharedDip ? halfAt(floor) : halfAt(floor + (1 - floor) / 2));
        EXPECT_EQ(out[second], halfAt(floor));
        // Never deeper than one dip, where copies or ramps meet.
        EXPECT_EQ(*std::min_element(out.begin(), out.end()), halfAt(floor));
    }
}

TEST_F(CopyShapeFixture, AnAttackLongerThanTheLeadInStartsPartWayDown) {
    const fs::path source = dir / "steady.wav";
    writeConstant(source, 3.0, half);
    settings.repeat = false;
    settings.duckDb = 20;
    settings.duckAttackMs = 2000;  // begins 1 s before the music does
    const std::vector<short> out = render(source, 0);
    ASSERT_EQ(out.size(), 3u * rate);
    EXPECT_EQ(out[0], halfAt(1 - 0.9 * 0.5));
    EXPECT_EQ(out[rate], halfAt(0.1));
}

}  // namespace
