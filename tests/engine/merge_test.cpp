// SPDX-License-Identifier: GPL-3.0-or-later
// The merge: gaps and closing silence, the file estimate, the "_MERGED" names, cancel.
#include "file_render_fixture.h"

#include "engine/merger.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <set>

namespace {

using namespace engine;
using testing_support::readBack;
using testing_support::writeTone;
namespace fs = std::filesystem;

struct MergeFixture : enginetest::FileRenderFixture {
    MergeFixture() : FileRenderFixture(5) {
        settings.merge = true;
        settings.insertWatermark = false;
        merger.context().setSettings(settings);
    }
    engine::Merger merger {settings, feedback};
    // Tones of the given lengths as "<prefix>0.wav", "<prefix>1.wav", ... in the folder.
    std::vector<std::string> tones(const std::vector<double>& seconds, const std::string& prefix = "t") {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            paths.push_back(dir / (prefix + std::to_string(i) + ".wav"));
            EXPECT_TRUE(writeTone(paths.back(), seconds[i], 44100, 2, 440, 0.3));
        }
        return paths;
    }
};

TEST_F(MergeFixture, GapsAndClosingSilenceMakeTheLength) {
    const struct {
        std::vector<double> files;
        int gap;
        double seconds;
    } cases[] = {
        {{10, 10}, 5, 28},  // 10 + 5 + 10 + 3 of closing silence
        {{10, 10}, 0, 23}, {{4, 4, 4}, 20, 55},
        {{10}, 1, 13},     {{1.5}, 1, 3},  // a short file: as much silence as it is long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files.size()) + " files, gap " + std::to_string(c.gap));
        settings.mergeGap = c.gap;
        merger.context().setSettings(settings);
        const auto files = tones(c.files);
        const MergeOutcome merged = merger.mergeFiles(files, files, true);
        ASSERT_EQ(merged.outcome, RenderOutcome::rendered);
        EXPECT_EQ(merged.output, dir / "t0_MERGED.wav");
        const auto back = readBack(merged.output);
        ASSERT_TRUE(back.ok);
        EXPECT_NEAR(back.seconds(), c.seconds, 0.01);
        fs::remove(merged.output);
    }
}

// A file whose header claims a minute over 2 s of data is laid out by its 2 s.
TEST_F(MergeFixture, HeaderClaimingMoreThanTheDataLeavesNoGap) {
    testing_support::writeLyingFlac(dir / "claims.wav", 2, 60);
    const std::vector<std::string> files = {dir / "claims.wav", tones({2})[0]};
    const MergeOutcome merged = merger.mergeFiles(files, files, true);
    ASSERT_EQ(merged.outcome, RenderOutcome::rendered);
    EXPECT_NEAR(readBack(merged.output).seconds(), 2 + 1 + 2 + 2, 0.01);
}

TEST_F(MergeFixture, MixesAtTheOutputRateAndFormat) {
    settings.outputFormat = OutputFormat::ogg;
    settings.sampleRateText = "22050 hz";
    settings.channelsIndex = 1;
    merger.context().setSettings(settings);
    const auto files = tones({2, 2});
    const MergeOutcome merged = merger.mergeFiles(files, files, true);
    ASSERT_EQ(merged.outcome, RenderOutcome::rendered);
    const auto back = readBack(dir / "t0_MERGED.ogg");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.major, SF_FORMAT_OGG);
    EXPECT_EQ(back.rate, 22050);
    EXPECT_EQ(back.channels, 1);
    EXPECT_NEAR(back.seconds(), 7, 0.05);  // 2 + 1 + 2 + 2 of closing silence
    EXPECT_EQ(feedback.mergesBegun, 1);
}

// The estimate treats all files as equally long: with three, it moves at 33 and 66 and
// stays on the third from 99 on; with eight the step is 12 (12.5 halves to even).
TEST_F(MergeFixture, FileEstimateMovesInBands) {
    settings.mergeGap = 0;
    merger.context().setSettings(settings);
    const struct {
        std::size_t count;
        double seconds;
        std::vector<std::pair<int, int>> firstBars;  // file index, lowest bar it may move at
    } cases[] = {
        {3, 4, {{0, 0}, {1, 33}, {2, 66}}},
        {8, 2, {{0, 0}, {1, 12}, {2, 24}, {3, 36}, {4, 48}, {5, 60}, {6, 72}, {7, 84}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " files");
        feedback.estimates.clear();
        feedback.progress.clear();
        const auto files = tones(std::vector<double>(c.count, c.seconds), "band" + std::to_string(c.count) + "_");
        ASSERT_EQ(merger.mergeFiles(files, files, true).outcome, RenderOutcome::rendered);
        ASSERT_EQ(feedback.estimates.size(), c.firstBars.size());
        for (std::size_t i = 0; i < c.firstBars.size(); ++i) {
            EXPECT_EQ(feedback.estimates[i].first, c.firstBars[i].first);
            EXPECT_GE(feedback.estimates[i].second, c.firstBars[i].second);
            // Each move comes within a block (57 ms of audio, under 1 %) of its band's start.
            EXPECT_LE(feedback.estimates[i].second, c.firstBars[i].second + 1);
        }
        EXPECT_EQ(feedback.progress.back(), 100);
    }
}

TEST_F(MergeFixture, FromTwoHundredFilesNoBandMatches) {
    const auto files = tones(std::vector<double>(200, 0.01));
    ASSERT_EQ(merger.mergeFiles(files, files, true).outcome, RenderOutcome::rendered);
    EXPECT_TRUE(feedback.estimates.empty());
}

// The sources' own merge is written straight to its "_MERGED" name: a file there, or under
// the suffix's name, stays byte-identical and nothing else is made.
TEST_F(MergeFixture, MergeOnlyWritesNoOtherNameAndReplacesNothing) {
    const auto files = tones({1, 1});
    testing_support::writeBytes(dir / "t0_WATERMARKED.wav", {std::byte {'w'}});
    MergeOutcome merged = merger.mergeFiles(files, files, true);
    ASSERT_EQ(merged.outcome, RenderOutcome::rendered);
    EXPECT_EQ(merged.output, dir / "t0_MERGED.wav");
    EXPECT_TRUE(readBack(merged.output).ok);
    EXPECT_EQ(merger.context().createdFiles(), std::vector<std::string> {dir / "t0_MERGED.wav"});

    testing_support::writeBytes(dir / "t0_MERGED.wav", {std::byte {'k'}});
    merger.context().beginRun();
    merged = merger.mergeFiles(files, files, true);
    EXPECT_EQ(merged.outcome, RenderOutcome::outputFailed);
    EXPECT_TRUE(merged.output.empty());
    EXPECT_EQ(testing_support::readBytes(dir / "t0_MERGED.wav"), std::vector<std::byte> {std::byte {'k'}});
    EXPECT_EQ(testing_support::readBytes(dir / "t0_WATERMARKED.wav"), std::vector<std::byte> {std::byte {'w'}});
    EXPECT_TRUE(merger.context().createdFiles().empty());
    const std::set<std::string> allowed {"t0.wav", "t1.wav", "wm.wav", "t0_WATERMARKED.wav", "t0_MERGED.wav"};
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(allowed.count(entry.path().filename())) << entry.path();
}

// The output's name is made with "_MERGED" matching the suffix's case exactly; the
// rename after a merge only ignores case. Folders keep their names.
TEST_F(MergeFixture, CaseRuleOfEachNamingStep) {
    settings.suffix = "_wm";
    merger.context().setSettings(settings);
    fs::create_directory(dir / "in_wm");
    const std::string source = dir / "in_wm/Intro_WM.wav";
    ASSERT_TRUE(writeTone(source, 1));

    MergeOutcome merged = merger.mergeFiles({source}, {source}, true);
    ASSERT_EQ(merged.outcome, RenderOutcome::rendered);
    EXPECT_EQ(merged.output, dir / "in_wm/Intro_MERGED_wm.wav");

    // After watermarking the name comes from the intermediate's name.
    const std::string intermediate = dir / "in_wm/Intro_wm.wav.part";
    fs::copy_file(source, intermediate);
    settings.outputFormat = OutputFormat::mp3;
    merger.context().setSettings(settings);
    merged = merger.mergeFiles({intermediate}, {dir / "in_wm/Intro_wm.wav"}, false);
    ASSERT_EQ(merged.outcome, RenderOutcome::rendered);
    EXPECT_EQ(merged.output, dir / "in_wm/Intro_MERGED_wm.mp3");
    EXPECT_FALSE(fs::exists(intermediate));
    EXPECT_TRUE(fs::exists(source));
}

// A file that cannot be opened leaves a gap, and is listed as left out with why, by the
// source it stands for; the merged file holds every other one.
TEST_F(MergeFixture, UnopenableFileCountsAsNoAudioAndIsReported) {
    auto files = tones({2, 2});
    const std::string bad = dir / "bad.wav";
    const std::string gone = dir / "gone.wav";
    testing_support::writeBytes(bad, std::vector<std::byte>(100, std::byte {7}));
    files.insert(files.begin() + 1, bad);
    files.insert(files.begin() + 2, gone);
    const MergeOutcome merged = merger.mergeFiles(files, files, true);
    ASSERT_EQ(merged.outcome, RenderOutcome::rendered);
    EXPECT_EQ(feedback.errorBoxes.size(), 2u);
    const std::vector<std::pair<std::string, std::string>> leftOut {{bad, "not audio or an unsupported format"},
                                                                    {gone, "No such file or directory"}};
    EXPECT_EQ(merged.leftOut, leftOut);
    // 2, a gap, nothing, a gap, nothing, a gap, 2, and 2 of closing silence (a file no
    // longer than 3 s).
    EXPECT_NEAR(readBack(merged.output).seconds(), 9, 0.01);
    fs::remove(merged.output);

    // Intermediates are named by the sources they were made from.
    const std::string intermediate = dir / "t0.part";
    fs::copy_file(files[0], intermediate);
    const MergeOutcome afterWatermarking = merger.mergeFiles(
        {intermediate, dir / "t9.part"}, {dir / "a_wm.wav", dir / "b_wm.wav"}, false, {dir / "a.wav", dir / "b.wav"});
    ASSERT_EQ(afterWatermarking.outcome, RenderOutcome::rendered);
    EXPECT_EQ(afterWatermarking.leftOut,
              (std::vector<std::pair<std::string, std::string>> {{dir / "b.wav", "No such file or directory"}}));

    feedback.errorBoxes.clear();
    EXPECT_EQ(merger.mergeFiles({bad}, {bad}, true).outcome, RenderOutcome::sourceFailed);
    EXPECT_EQ(merger.mergeFiles({}, {}, true).outcome, RenderOutcome::sourceFailed);
}

TEST_F(MergeFixture, CancelLeavesNoFileUnderAFinalName) {
    const auto files = tones({5, 5});
    std::vector<std::string> intermediates;
    for (const std::string& file : files) {
        intermediates.push_back(file + ".part");
        fs::copy_file(file, intermediates.back());
    }
    for (const bool justMerge : {true, false}) {
        SCOPED_TRACE(justMerge ? "merge only" : "after watermarking");
        feedback.onBlock = [&] {
            if (feedback.blocks == 20) merger.context().setCancelled(true);
        };
        feedback.blocks = 0;
        merger.context().beginRun();
        const MergeOutcome merged = merger.mergeFiles(justMerge ? files : intermediates, files, justMerge);
        EXPECT_EQ(merged.outcome, RenderOutcome::cancelled);
        EXPECT_TRUE(merged.output.empty());
        EXPECT_FALSE(fs::exists(dir / "t0_WATERMARKED.wav"));
        EXPECT_FALSE(fs::exists(dir / "t0_MERGED.wav"));
        // The unfinished file went with its temporary: nothing is left to clean up.
        EXPECT_TRUE(merger.context().createdFiles().empty());
    }
    for (const std::string& intermediate : intermediates)
        EXPECT_FALSE(fs::exists(intermediate));
}

}  // namespace
