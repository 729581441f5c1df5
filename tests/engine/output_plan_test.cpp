// SPDX-License-Identifier: GPL-3.0-or-later
// The plan before a run: which outputs would replace a source or another output.
#include "engine/folder_case.h"
#include "engine/output_plan.h"
#include "engine/path_set.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

struct Case {
    const char* what;
    std::vector<std::string> sources;  // relative to the folder
    std::vector<std::string> outputs;
    bool skipExisting;
    std::vector<std::size_t> toRender;
    std::vector<std::pair<std::size_t, SkipReason>> skipped;
};

TEST(OutputPlan, PassesOverOutputsThatWouldReplaceASourceOrAnotherOutput) {
    TempDir dir;
    for (const char* name : {"x.wav", "y.wav", "x_W.wav", "done.wav", "a/s.wav", "b/s.wav"}) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << name;
    }
    fs::create_hard_link(dir / "y.wav", dir / "hard.wav");
    fs::create_directory_symlink(dir.path(), dir / "link");

    const Case cases[] = {
        {"distinct outputs", {"x.wav", "y.wav"}, {"x_W.wav", "y_W.wav"}, false, {0, 1}, {}},
        // A listed file at another source's output is its earlier output (a rendered folder
        // given again): passed over, and its source renders.
        {"output is where a source is listed",
         {"x.wav", "y.wav"},
         {"y.wav", "y_W.wav"},
         false,
         {0},
         {{1, SkipReason::earlierOutput}}},
        {"rendered folder given again",
         {"x_W.wav", "x.wav", "y.wav"},
         {"x_W_W.wav", "x_W.wav", "y_W.wav"},
         false,
         {1, 2},
         {{0, SkipReason::earlierOutput}}},
        {"rendered folder given again, skipping existing",
         {"x.wav", "x_W.wav"},
         {"x_W.wav", "x_W_W.wav"},
         true,
         {},
         {{0, SkipReason::outputExists}, {1, SkipReason::earlierOutput}}},
        {"output is a hard link to a source",
         {"x.wav", "y.wav"},
         {"hard.wav", "y_W.wav"},
         false,
         {1},
         {{0, SkipReason::outputIsSource}}},
        {"output is a hard link to a source through a linked folder",
         {"x.wav", "y.wav"},
         {"link/hard.wav", "y_W.wav"},
         false,
         {1},
         {{0, SkipReason::outputIsSource}}},
        {"two sources, one output",
         {"a/s.wav", "b/s.wav"},
         {"s_W.wav", "s_W.wav"},
         false,
         {0},
         {{1, SkipReason::outputTaken}}},
        {"one output spelt two ways",
         {"a/s.wav", "b/s.wav"},
         {"s_W.wav", "link/s_W.wav"},
         false,
         {0},
         {{1, SkipReason::outputTaken}}},
        {"existing output, not skipping", {"x.wav"}, {"done.wav"}, false, {0}, {}},
        {"existing output, skipping",
         {"x.wav", "y.wav"},
         {"done.wav", "y_W.wav"},
         true,
         {1},
         {{0, SkipReason::outputExists}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> sources, outputs;
        for (const std::string& s : c.sources)
            sources.push_back(dir / s);
        for (const std::string& o : c.outputs)
            outputs.push_back(dir / o);
        const OutputPlan plan = planOutputs({.sources = sources, .outputs = outputs}, c.skipExisting);
        EXPECT_EQ(plan.toRender, c.toRender);
        std::vector<std::pair<std::size_t, SkipReason>> skipped;
        for (const SkippedSource& s : plan.skipped)
            skipped.emplace_back(s.source, s.reason);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// What the run reads besides its sources and the copies of the folder-per-source layout
// are planned too: an output never replaces the watermark or the manifest, a source's copy
// never collides with another source's output, and a per-source folder planted as a link
// is not used.
TEST(OutputPlan, WatermarkManifestCopiesAndLinkedFoldersArePlanned) {
    TempDir dir;
    for (const char* name : {"voice.wav", "voice_tag.wav", "list.txt", "x.wav", "song.x.wav", "song.x_W.wav"})
        std::ofstream(dir / name) << name;
    fs::create_directories(dir / "out" / "elsewhere");
    fs::create_directory_symlink(dir / "out" / "elsewhere", dir / "out" / "linked");
    std::ofstream(dir / "linked.wav") << "linked";

    RenderSettings settings;
    settings.suffix = "_tag";
    settings.watermarkFile = dir / "voice_tag.wav";
    RunFiles files = runFilesOf(settings, {dir / "voice.wav", dir / "x.wav"}, {dir / "list.txt"});
    EXPECT_EQ(files.otherReads, (std::vector<std::string> {dir / "voice_tag.wav", dir / "list.txt"}));
    files.outputs[1] = dir / "list.txt";  // as if a suffix and format made the manifest's name
    OutputPlan plan = planOutputs(files, false);
    EXPECT_TRUE(plan.toRender.empty());
    ASSERT_EQ(plan.skipped.size(), 2u);
    EXPECT_EQ(plan.skipped[0].reason, SkipReason::outputIsRead);
    EXPECT_EQ(skipReasonText(plan.skipped[0], files),
              "its output " + (dir / "voice_tag.wav").string() + " would replace " + (dir / "voice_tag.wav").string()
                  + ", which this run reads");
    EXPECT_EQ(plan.skipped[1].other, 1u);

    // A further watermark file is read as the first is.
    settings.moreWatermarks = {{dir / "x_tag.wav", -3}};
    files = runFilesOf(settings, {dir / "voice.wav", dir / "x.wav"}, {});
    EXPECT_EQ(files.otherReads, (std::vector<std::string> {dir / "voice_tag.wav", dir / "x_tag.wav"}));
    EXPECT_EQ(planOutputs(files, false).skipped.size(), 2u);
    settings.moreWatermarks.clear();

    settings.suffix = "_W";
    settings.sameDirectory = false;
    settings.folderPerFile = true;
    settings.outputDirectory = dir / "out";
    files = runFilesOf(settings, {dir / "song.x.wav", dir / "song.x_W.wav", dir / "linked.wav"}, {});
    EXPECT_EQ(files.copies[1], dir / "out/song/song.x_W.wav");
    plan = planOutputs(files, false);
    EXPECT_EQ(plan.toRender, std::vector<std::size_t> {0});
    ASSERT_EQ(plan.skipped.size(), 2u);
    EXPECT_EQ(plan.skipped[0].reason, SkipReason::outputTaken);  // its copy is the first one's output
    EXPECT_EQ(plan.skipped[1].reason, SkipReason::folderIsLink);
    EXPECT_TRUE(fs::is_empty(dir / "out" / "elsewhere"));
}

TEST(FolderCase, NamesFoldAsACaseInsensitiveFolderComparesThem) {
    const struct {
        const char* name;
        const char* folded;
    } cases[] = {
        {"Intro_WATERMARKED.WAV", "intro_watermarked.wav"},
        {"\xc3\x89T\xc3\x89.wav", "\xc3\xa9t\xc3\xa9.wav"},  // ÉTÉ: letters beyond ASCII fold too
        {"\xd0\x96.mp3", "\xd0\xb6.mp3"},                    // Cyrillic
        {"\xff\xfe NAME.wav", "\xff\xfe name.wav"},          // not UTF-8: its ASCII letters only
        {"123 _-.ogg", "123 _-.ogg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldedName(c.name), c.folded) << c.name;
}

// Here the folders are case-sensitive: the probe says so and leaves nothing behind, and
// the set compares names exactly (a folder that folds case is tried by the command
// line's tests on an exFAT stick image).
TEST(FolderCase, ProbeOfACaseSensitiveFolderLeavesItAsItWas) {
    TempDir dir;
    std::ofstream(dir / "Song.wav") << "song";
    EXPECT_FALSE(folderFoldsCase(dir.path()));
    EXPECT_FALSE(folderFoldsCase(dir / "missing"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    PathSet set;
    set.add(dir / "Song.wav", 7);
    EXPECT_EQ(set.find(dir / "./Song.wav"), 7u);
    EXPECT_EQ(set.find(dir / "song.wav"), std::nullopt);
}

}  // namespace
