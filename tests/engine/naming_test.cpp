// SPDX-License-Identifier: GPL-3.0-or-later
// Output naming in its three layouts, and what the folder-per-source layout makes.
#include "engine/output_naming.h"
#include "temp_dir.h"
#include "test_doubles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace engine;
using enginetest::RecordingFeedback;
using testing_support::TempDir;
namespace fs = std::filesystem;

struct NamingFixture : ::testing::Test {
    engine::RenderSettings settings;
    RecordingFeedback feedback;
    RenderContext context {settings, feedback};
    OutputNaming naming {context};
};

TEST_F(NamingFixture, WorkedExamples) {
    struct Case {
        int layout;
        std::string dir, path, ext, result;
    };
    // Layout 3 here names only; the folder and copy are checked below on a real disk.
    for (const Case& c : std::vector<Case> {
             {1, "", "/music/song.mp3", "wav", "/music/song_WATERMARKED.wav"},
             {2, "/out", "/music/song.mp3", "wav", "/out/song_WATERMARKED.wav"},
             {2, "/out", "/music/live.at.home.ogg", "mp3", "/out/live.at.home_WATERMARKED.mp3"},
             {3, "/out", "/music/song.mp3", "ogg", "/out/song/song_WATERMARKED.ogg"},
             {3, "/out", "/music/live.at.home.ogg", "aiff", "/out/live/live.at.home_WATERMARKED.aiff"},
             {2, "/out/", "/music/song.mp3", "wav", "/out//song_WATERMARKED.wav"},
         }) {
        settings.sameDirectory = c.layout == 1;
        settings.folderPerFile = c.layout == 3;
        settings.outputDirectory = c.dir;
        context.setSettings(settings);
        EXPECT_EQ(naming.outputName(c.path, c.ext), c.result) << "layout " << c.layout << " " << c.path;
    }
    // The folder box counts only while enabled: merge or same-directory turn it off.
    settings.sameDirectory = false;
    settings.folderPerFile = true;
    settings.outputDirectory = "/out";
    settings.merge = true;
    context.setSettings(settings);
    EXPECT_EQ(naming.outputName("/music/song.mp3", "wav"), "/out/song_WATERMARKED.wav");
    settings.merge = false;
    settings.sameDirectory = true;
    context.setSettings(settings);
    EXPECT_EQ(naming.outputName("/music/song.mp3", "wav"), "/music/song_WATERMARKED.wav");
}

TEST_F(NamingFixture, FolderPerSourceMakesFolderAndCopyOnceAndRecordsThem) {
    TempDir dir;
    fs::create_directories(dir.path() / "music");
    fs::create_directories(dir.path() / "out");
    for (const char* name : {"music/song.mp3", "music/song.wav"})
        std::ofstream(dir / name) << name;
    settings.sameDirectory = false;
    settings.folderPerFile = true;
    settings.outputDirectory = dir / "out";
    context.setSettings(settings);
    const std::string folder = dir / "out/song";

    EXPECT_EQ(naming.outputFile(dir / "music/song.mp3", "ogg"), folder + "/song_WATERMARKED.ogg");
    EXPECT_EQ(naming.outputFile(dir / "music/song.wav", "ogg"), folder + "/song_WATERMARKED.ogg");
    // One folder, recorded once per source; each copy made and recorded.
    EXPECT_EQ(context.createdDirs(), (std::vector<std::string> {folder, folder}));
    EXPECT_EQ(context.createdFiles(), (std::vector<std::string> {folder + "/song.mp3", folder + "/song.wav"}));
    EXPECT_TRUE(fs::is_regular_file(folder + "/song.mp3"));

    // A second run leaves the earlier copies alone and out of the records.
    std::ofstream(folder + "/song.mp3") << "kept";
    context.beginRun();
    naming.outputFile(dir / "music/song.mp3", "ogg");
    EXPECT_TRUE(context.createdFiles().empty());
    EXPECT_EQ(context.createdDirs(), std::vector<std::string> {folder});
    std::ifstream in(folder + "/song.mp3");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
}

// A folder that cannot be made, or one planted as a link, gives no output path: the
// source fails, reported, and nothing is written through the link.
TEST_F(NamingFixture, UnusableFolderIsReportedAndNothingIsWritten) {
    TempDir dir;
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "song.wav") << "song";
    fs::create_directory_symlink(dir / "elsewhere", dir / "out/linked");
    std::ofstream(dir / "linked.wav") << "linked";
    settings.sameDirectory = false;
    settings.folderPerFile = true;
    for (const auto& [outputDir, source] :
         {std::pair<std::string, std::string> {"/nonexistent-sonoglyph/out", dir / "song.wav"},
          {dir / "out", dir / "linked.wav"}}) {
        SCOPED_TRACE(outputDir);
        settings.outputDirectory = outputDir;
        context.setSettings(settings);
        context.beginRun();
        feedback.outputErrors.clear();
        EXPECT_EQ(naming.outputFile(source, "wav"), "");
        EXPECT_EQ(feedback.outputErrors.size(), 1u);
        EXPECT_TRUE(context.createdFiles().empty());
        EXPECT_TRUE(context.createdDirs().empty());
    }
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

}  // namespace
