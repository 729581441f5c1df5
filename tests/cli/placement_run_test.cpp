// SPDX-License-Identifier: GPL-3.0-or-later
// The built sonoglyph-cli placing copies on the beat and at varied gaps: a rerun, another
// folder and another shard write the same bytes, the report says which tempo the copies followed, and a source without one
// falls back to seconds with a note.
#include "run_cli.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace {

using testing_support::readBytes;
using testing_support::TempDir;
namespace fs = std::filesystem;

struct PlacementRun : ::testing::Test {
    TempDir dir;
    void SetUp() override { ASSERT_TRUE(testing_support::writeTone(dir / "wm.wav", 0.5, 44100, 1, 1000, 0.5)); }
    clitest::Outcome cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"-w", dir / "wm.wav"});
        const std::string log = dir / "log.txt";
        return clitest::finish(clitest::spawn(args, log), log);
    }
    // The report's lines by source file name.
    std::map<std::string, nlohmann::json> report(const fs::path& file) {
        std::map<std::string, nlohmann::json> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            auto entry = nlohmann::json::parse(line);
            if (entry.contains("source")) lines[fs::path(entry["source"].get<std::string>()).filename()] = entry;
        }
        return lines;
    }
};

TEST_F(PlacementRun, ARerunPlacesTheRandomCopiesAlikeAndAnotherNameDoesNot) {
    ASSERT_TRUE(testing_support::writeTone(dir / "song.wav", 60, 44100, 2, 300, 0.2));
    fs::copy_file(dir / "song.wav", dir / "other.wav");
    for (const char* out : {"one", "two"}) {
        const clitest::Outcome run
            = cli({"--every", "2-6", "--jitter", "3", "-o", dir / out, dir / "song.wav", dir / "other.wav"});
        ASSERT_EQ(run.status, 0) << run.output;
    }
    const auto first = readBytes(dir / "one/song_WATERMARKED.wav");
    EXPECT_EQ(readBytes(dir / "two/song_WATERMARKED.wav"), first);
    EXPECT_EQ(readBytes(dir / "two/other_WATERMARKED.wav"), readBytes(dir / "one/other_WATERMARKED.wav"));
    EXPECT_NE(readBytes(dir / "one/other_WATERMARKED.wav"), first);

    // The same file in another folder (another machine's mount), rendered by whichever of
    // two shards takes it: the same bytes again.
    fs::create_directory(dir / "elsewhere");
    fs::copy_file(dir / "song.wav", dir / "elsewhere/song.wav");
    for (const char* shard : {"1/2", "2/2"}) {
        const clitest::Outcome run = cli({"--every", "2-6", "--jitter", "3", "--shard", shard, "-o", dir / "sharded",
                                          dir / "elsewhere/song.wav", dir / "other.wav"});
        ASSERT_EQ(run.status, 0) << run.output;
    }
    EXPECT_EQ(readBytes(dir / "sharded/song_WATERMARKED.wav"), first);
    EXPECT_EQ(readBytes(dir / "sharded/other_WATERMARKED.wav"), readBytes(dir / "one/other_WATERMARKED.wav"));
}

TEST_F(PlacementRun, TheReportSaysWhichTempoTheCopiesFollowed) {
    testing_support::writeAudio(dir / "clicks.wav", testing_support::Format::wav, 44100, 2,
                                testing_support::clickTrack(30, 44100, 2, 128, 0.25));
    testing_support::writeAudio(dir / "silence.wav", testing_support::Format::wav, 44100, 2,
                                std::vector<float>(44100 * 2 * 10, 0.0f));
    const clitest::Outcome run = cli(
        {"--every-bars", "2", "--report", dir / "r.jsonl", "-o", dir / "out", dir / "clicks.wav", dir / "silence.wav"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto lines = report(dir / "r.jsonl");
    EXPECT_EQ(lines["clicks.wav"]["tempo_source"], "detected");
    EXPECT_NEAR(lines["clicks.wav"]["tempo_bpm"].get<double>(), 128, 0.5);
    // 30 s at 3.75 s a copy from the first beat found.
    EXPECT_GE(lines["clicks.wav"]["copies_placed"].get<int>(), 6);
    EXPECT_TRUE(lines["silence.wav"]["tempo_bpm"].is_null());
    EXPECT_TRUE(lines["silence.wav"]["tempo_source"].is_null());
    EXPECT_EQ(lines["silence.wav"]["copies_placed"], 3);  // at 1, 4 and 7 s
    EXPECT_NE(run.output.find((dir / "silence.wav").string() + ": no tempo found; copies every 3 s from 1 s"),
              std::string::npos)
        << run.output;

    const clitest::Outcome typed = cli(
        {"--every-bars", "1", "--bpm", "87.5", "--report", dir / "t.jsonl", "-o", dir / "typed", dir / "silence.wav"});
    ASSERT_EQ(typed.status, 0) << typed.output;
    lines = report(dir / "t.jsonl");
    EXPECT_EQ(lines["silence.wav"]["tempo_source"], "typed");
    EXPECT_EQ(lines["silence.wav"]["tempo_bpm"], 87.5);
    EXPECT_EQ(lines["silence.wav"]["copies_placed"], 4);  // a bar is 2.74 s
}

}  // namespace
