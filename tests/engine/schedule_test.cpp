// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark schedule: where copies go, when none go, their volume and pan.
#include "file_render_fixture.h"

#include "engine/copy_schedule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using namespace engine;
using enginetest::RecordingFeedback;
using testing_support::readBack;
using testing_support::writeTone;

// One second is 176400 bytes, 44100 frames of two channels at two bytes a sample. The expected
// offsets hold only for a mixer of that format.
constexpr std::uint64_t bytesPerSecond = 44100 * 2 * 2;  // the default render mixer

// Loads one 2 s watermark and seeds the random picks with 7. Left unchanged, the settings put the
// first copy at 1 s and repeat every 3 s, and the expected lists below count on that. Each test
// edits settings and must hand them over with setSettings before it renders or schedules.
struct ScheduleFixture : enginetest::FileRenderFixture {
    ScheduleFixture() : FileRenderFixture(7) { }

    void SetUp() override {
        // A fatal assertion inside the helper returns only from the helper; this wrapper also ends
        // SetUp, so no test goes on without its watermark.
        ASSERT_NO_FATAL_FAILURE(loadWatermark(2.0, 44100, 2));
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
    }
    // Turns the byte offsets of the latest schedule into seconds. Whole seconds are exact
    // multiples of bytesPerSecond, so the tests can compare the doubles with ==.
    std::vector<double> offsetSeconds() const {
        std::vector<double> seconds;
        for (const std::uint64_t offset : watermark.copyOffsets())
            seconds.push_back(static_cast<double>(offset) / bytesPerSecond);
        return seconds;
    }
    // Renders a source of `seconds` and returns the output's length in seconds.
    double render(double seconds) {
        const std::string source = dir / "source.wav";
        // ASSERT macros need a void function, so a failed write is reported as -1, a length no
        // test expects.
        if (!writeTone(source, seconds, 44100, 2, 300, 0.1)) return -1;
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        return readBack(dir / "source_WATERMARKED.wav").seconds();
    }
};

TEST_F(ScheduleFixture, CopiesRepeatAndTheTailRunsOn) {
    // Copies start at 1, 4, 7 and 10 s, all before 10.5. The last one plays its full 2 s, so the
    // output ends at 12 rather than 10.5.
    EXPECT_DOUBLE_EQ(render(10.5), 12.0);
    EXPECT_EQ(offsetSeconds(), (std::vector<double> {1, 4, 7, 10}));
    EXPECT_EQ(watermark.copies().size(), 4u);
    EXPECT_DOUBLE_EQ(watermark.watermarkLength(), 2.0);
    EXPECT_DOUBLE_EQ(fileRender.sourceLength(), 10.5);
}

TEST_F(ScheduleFixture, KeepLengthDropsCopiesThatEndAfterTheSource) {
    settings.keepLength = true;
    fileRender.setSettings(settings);
    // The copy at 10 would end at 12, past 10.5, so it is left out. The one at 7 ends at 9, which
    // is why a 9.0 s source below gives the same list.
    EXPECT_DOUBLE_EQ(render(10.5), 10.5);
    EXPECT_EQ(offsetSeconds(), (std::vector<double> {1, 4, 7}));
    // A copy ending exactly at the source's end is kept.
    EXPECT_DOUBLE_EQ(render(9.0), 9.0);
    EXPECT_EQ(offsetSeconds(), (std::vector<double> {1, 4, 7}));
}

TEST_F(ScheduleFixture, PlacementCases) {
    struct Case {
        const char* name;
        double source;
        int at;
        bool repeat, insert;
        std::vector<double> offsets;
    };
    // A start equal to the source length counts as past it, so 10 in a 10 s source places nothing.
    // A negative start moves to 0 before the interval is counted: -5 gives 0 and 3, not -2 and 1.
    for (const Case& c : std::vector<Case> {
             {"at the end", 10.0, 10, true, true, {}},
             {"past the end", 10.0, 25, true, true, {}},
             {"repeat off", 10.5, 1, false, true, {1}},
             {"negative start", 4.0, -5, true, true, {0, 3}},
             {"insertion off", 10.5, 1, true, false, {}},
         }) {
        settings.insertAt = c.at;
        settings.repeat = c.repeat;
        settings.insertWatermark = c.insert;
        fileRender.setSettings(settings);
        // Only the placement matters here, so the returned length is dropped.
        render(c.source);
        EXPECT_EQ(offsetSeconds(), c.offsets) << c.name;
    }
}

// The schedule the window draws before a render is the one the render follows.
TEST_F(ScheduleFixture, ComputedStartsAreWhereTheRenderPutsCopies) {
    struct Case {
        int at, interval;
        bool repeat, keepLength;
        double source;
    };
    // The third case has an interval of 1 under a 2 s watermark, so copies overlap: with
    // keepLength in 4 s they start at 0, 1 and 2, and one at 3 would end at 5. The fifth starts
    // past the end, so both sides must be empty.
    for (const Case& c : std::vector<Case> {{1, 3, true, false, 10.5},
                                            {1, 3, true, true, 10.5},
                                            {0, 1, true, true, 4.0},
                                            {2, 5, false, false, 30.0},
                                            {12, 3, true, false, 10.0},
                                            {1, 4, true, true, 9.0}}) {
        settings.insertAt = c.at;
        settings.repeatInterval = c.interval;
        settings.repeat = c.repeat;
        settings.keepLength = c.keepLength;
        fileRender.setSettings(settings);
        render(c.source);
        std::vector<double> starts;
        // The 2.0 repeats the length of the watermark SetUp loads; change one and the other must
        // follow, or the keepLength cases will disagree.
        for (const CopyPlace& place : copyPlaces(settings, {c.source, {2.0}, "source.wav", {}}))
            starts.push_back(place.start);
        EXPECT_EQ(starts, offsetSeconds()) << c.at << " every " << c.interval << " over " << c.source;
    }
}

TEST_F(ScheduleFixture, ZeroLengthSourceIsTreatedAsNearlyZero) {
    settings.insertAt = 0;
    fileRender.setSettings(settings);
    // A start at the source's end gets no copy, so with a true length of 0 even a start at 0 would
    // be refused. The tiny length of 1e-14 lets that one through.
    EXPECT_DOUBLE_EQ(render(0), 2.0);  // one copy at 0: the output is the watermark
    EXPECT_DOUBLE_EQ(fileRender.sourceLength(), 1e-14);
    EXPECT_EQ(offsetSeconds(), std::vector<double> {0});
    EXPECT_GE(feedback.progress.back(), 100);

    // Without a copy at 0 nothing would sound: no file is written (see the render limits).
    const std::filesystem::path out = dir / "source_WATERMARKED.wav";
    for (const bool keepLength : {true, false}) {
        settings.keepLength = keepLength;
        // Each pass rules the copy out in its own way: with keepLength a copy at 0 ends at 2 s,
        // after the source, and without it a start at 1 s is already past the end.
        settings.insertAt = keepLength ? 0 : 1;
        fileRender.setSettings(settings);
        // The successful render above left a file under this name, which would spoil the existence
        // check.
        std::filesystem::remove(out);
        EXPECT_EQ(fileRender.renderFile(dir / "source.wav"), RenderOutcome::outputFailed);
        EXPECT_TRUE(watermark.copyOffsets().empty());
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(ScheduleFixture, OffsetsPastTwoGigabytesAreExact) {
    // Scheduling straight onto a preview mixer tests far offsets without rendering hours of sound.
    fileRender.setPreviewMixer(audio::createMixer(44100, 2, audio::MixerMode::decodeOnly));
    settings.insertAt = 4 * 3600;
    settings.repeat = false;
    fileRender.setSettings(settings);
    watermark.scheduleWatermarks(fileRender.previewMixer(), 5 * 3600.0, ScheduleTarget::preview);
    ASSERT_EQ(watermark.copyOffsets().size(), 1u);
    // 14400 s times 176400 is 2540160000, above the 2147483647 a signed 32-bit integer holds. The
    // braces make the product 64-bit.
    EXPECT_EQ(watermark.copyOffsets()[0], std::uint64_t {4 * 3600} * bytesPerSecond);
    EXPECT_GT(watermark.copyOffsets()[0], std::uint64_t {1} << 31);
}

// Cancel stops a render's schedule before its next copy; a preview, which Cancel does
// not end, still gets every copy.
TEST_F(ScheduleFixture, CancelStopsTheRenderScheduleButNotThePreviews) {
    const std::string source = dir / "long.wav";
    ASSERT_TRUE(writeTone(source, 20.0, 8000, 1));
    settings.repeatInterval = 1;
    fileRender.setSettings(settings);
    // Set before the render begins, so not even the first copy is placed. The flag still stands
    // when the preview runs below.
    fileRender.context().setCancelled(true);
    EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::cancelled);
    EXPECT_TRUE(watermark.copies().empty());

    fileRender.setPreviewMixer(audio::createMixer(44100, 2, audio::MixerMode::decodeOnly));
    EXPECT_EQ(fileRender.previewFile(source), RenderOutcome::previewed);
    // A copy at 20 would start at the source's end, so 19 is the last.
    EXPECT_EQ(watermark.copies().size(), 19u);  // at 1, 2, ... 19 s
}

TEST_F(ScheduleFixture, RandomPanPicksFromTheTablePerCopy) {
    fileRender.setPreviewMixer(audio::createMixer(44100, 2, audio::MixerMode::decodeOnly));
    settings.insertAt = 0;
    settings.repeatInterval = 1;
    settings.randomPan = true;
    settings.pan = -10;  // plays no part while random
    fileRender.setSettings(settings);
    // Starts run from 0 to 59, one a second, giving 60 picks.
    watermark.scheduleWatermarks(fileRender.previewMixer(), 60, ScheduleTarget::preview);
    ASSERT_EQ(watermark.copyPans().size(), 60u);

    std::set<float> table;
    // Nine values, from -9.9 to 10.1 in steps of 2.5, divided by 10. Membership is tested by exact
    // float equality, so the repeated float addition and the double division matter: another way
    // of reaching the same numbers could differ in the last bit.
    for (float v = -9.9f; table.size() < 9; v += 2.5f)
        table.insert(static_cast<float>(v / 10.0));
    std::set<float> seen(watermark.copyPans().begin(), watermark.copyPans().end());
    for (const float pan : seen)
        EXPECT_TRUE(table.count(pan)) << pan;
    EXPECT_GE(seen.size(), 5u);  // fresh picks, not one value for all
    EXPECT_NEAR(*table.begin(), -0.99, 1e-6);
    EXPECT_NEAR(*table.rbegin(), 1.01, 1e-6);

    // The same seed gives the same picks; unchecking returns every copy to the slider.
    RecordingFeedback otherFeedback;
    // Equality depends on both objects having drawn for just one schedule of 60 copies; an extra
    // schedule on either side would shift its picks.
    FileRender other(settings, otherFeedback, 7);
    other.watermark().loadWatermarkFile(settings.watermarkFile);
    other.setPreviewMixer(audio::createMixer(44100, 2, audio::MixerMode::decodeOnly));
    other.watermark().scheduleWatermarks(other.previewMixer(), 60, ScheduleTarget::preview);
    EXPECT_EQ(other.watermark().copyPans(), watermark.copyPans());
    settings.randomPan = false;
    fileRender.setSettings(settings);
    // Repans the copies already placed, with no new schedule. The 3 becomes 0.3, while
    // settings.pan is still -10, so the value comes from the argument; the set folds 60 equal pans
    // into one.
    watermark.setCopyPan(3);
    EXPECT_EQ(std::set<float>(watermark.copyPans().begin(), watermark.copyPans().end()), std::set<float> {0.3f});
}

TEST_F(ScheduleFixture, VolumeAndPanReachTheMix) {
    settings.volume = 0;
    settings.insertAt = 0;
    fileRender.setSettings(settings);
    const std::string silent = dir / "silent.wav";
    // The source has zero amplitude, so whatever is heard in the output comes from the watermark.
    ASSERT_TRUE(writeTone(silent, 3.0, 44100, 2, 300, 0.0));
    ASSERT_EQ(fileRender.renderFile(silent), RenderOutcome::rendered);
    // With a start at 0 and an interval of 3, a second copy would fall at the 3 s source's end,
    // hence one.
    EXPECT_EQ(watermark.copies().size(), 1u);  // muted copies are still scheduled
    EXPECT_EQ(readBack(dir / "silent_WATERMARKED.wav").peak, 0.0);

    settings.volume = 100;
    settings.pan = -10;
    fileRender.setSettings(settings);
    ASSERT_EQ(fileRender.renderFile(silent), RenderOutcome::rendered);
    const auto left = readBack(dir / "silent_WATERMARKED.wav");
    EXPECT_GT(left.peak, 0.2);
    EXPECT_LT(left.peakRight, 0.01);
}

TEST_F(ScheduleFixture, WatermarkProblems) {
    // The two checks of a load, with their messages.
    EXPECT_FALSE(watermark.loadWatermarkFile(""));
    EXPECT_FALSE(watermark.loadWatermarkFile(dir / "missing.wav"));
    EXPECT_EQ(feedback.messages,
              (std::vector<std::string> {"Please choose a watermark file",
                                         "Can't find watermark file: " + (dir / "missing.wav").string()}));

    // Undecodable: the source renders without copies and the error box says so once.
    std::ofstream(dir / "bad.wav") << "this is not audio at all";
    // Loading succeeds because the file exists; that it can't be decoded comes out only at render
    // time.
    ASSERT_TRUE(watermark.loadWatermarkFile(dir / "bad.wav"));
    EXPECT_DOUBLE_EQ(render(5), 5.0);
    EXPECT_TRUE(watermark.copies().empty());
    // A 5 s source has places at 1 and 4 s, so a single box shows the error is not repeated for
    // each copy. The missing file above went to messages and adds none here.
    ASSERT_EQ(feedback.errorBoxes.size(), 1u);
    EXPECT_EQ(feedback.errorBoxes[0].first, "Can't Load File!");
    EXPECT_NE(feedback.errorBoxes[0].second, 0);
}

}  // namespace
