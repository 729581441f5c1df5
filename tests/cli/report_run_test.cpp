// SPDX-License-Identifier: GPL-3.0-or-later
// The built sonoglyph-cli's account of a run: a report that cannot be written is its own
// error, report lines name outputs from the root, and a folder that cannot be made says why.
#include "run_cli.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeTone;
namespace fs = std::filesystem;

// Two sources are used so that the counts in the summary and the report can be told apart from a
// single success.
struct ReportRun : ::testing::Test {
    TempDir dir;
    std::vector<std::string> sources;
    // Filled in step with sources, so the same index belongs to the same file.
    std::vector<std::vector<std::byte>> sourceBytes;
    void SetUp() override {
        ASSERT_TRUE(writeTone(dir / "wm.wav", 0.5, 44100, 1, 1000, 0.5));
        for (const char* name : {"a.wav", "b.wav"}) {
            sources.push_back(dir / name);
            ASSERT_TRUE(writeTone(sources.back(), 2.0));
            sourceBytes.push_back(readBytes(sources.back()));
        }
    }
    // Puts the watermark in front and all sources at the end, so a test passes only the options it
    // is about.
    clitest::Outcome cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"-w", dir / "wm.wav"});
        args.insert(args.end(), sources.begin(), sources.end());
        const std::string log = dir / "log.txt";
        return clitest::finish(clitest::spawn(args, log), log);
    }
    // Runs after every test of this fixture, so each one also checks that the sources were left
    // unchanged.
    void TearDown() override {
        for (std::size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(readBytes(sources[i]), sourceBytes[i]) << sources[i];
    }
};

TEST_F(ReportRun, AReportThatCannotBeWrittenFailsTheRunButCountsNoSourceAsFailed) {
    // Every write to /dev/full fails as on a full disk.
    const clitest::Outcome run = cli({"-o", dir / "out", "--report", "/dev/full"});
    // The failed report alone raises the status to 1, since the summary below shows that both
    // sources were rendered.
    EXPECT_EQ(run.status, 1) << run.output;
    // The reason is asked of the system and not written out, so the test does not fix its wording.
    EXPECT_NE(run.output.find("cannot write report /dev/full: " + std::string(std::strerror(ENOSPC))),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("2 rendered, 0 failed, 0 skipped"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "out/a_WATERMARKED.wav"));
    EXPECT_TRUE(fs::is_regular_file(dir / "out/b_WATERMARKED.wav"));
}

TEST_F(ReportRun, ReportLinesNameSourceAndOutputFromTheRootWhenOutputDirIsRelative) {
    // Expressed relative to the current folder, the place from which the program has to resolve
    // it.
    const fs::path out = fs::relative(dir / "out");
    // Secures the premise: with an absolute path the checks below would pass without proving
    // anything.
    ASSERT_TRUE(out.is_relative());
    const clitest::Outcome run = cli({"-o", out, "--report", dir / "r.jsonl"});
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream report(dir / "r.jsonl");
    int lines = 0;
    for (std::string line; std::getline(report, line);) {
        const auto entry = nlohmann::json::parse(line);
        // Only lines about a source carry this key; the others are left out of the checks and the
        // count.
        if (!entry.contains("source")) continue;
        ++lines;
        const fs::path source = entry["source"].get<std::string>(), output = entry["output"].get<std::string>();
        EXPECT_TRUE(source.is_absolute()) << line;
        EXPECT_TRUE(output.is_absolute()) << line;
        // Asks whether both names lead to the same file, so a different spelling of the path does
        // no harm. It needs the file to exist, which shows that the output was really written.
        EXPECT_TRUE(fs::equivalent(output, dir / "out" / (source.stem().string() + "_WATERMARKED.wav"))) << line;
    }
    // Without this count an empty report would pass, as the loop would check nothing.
    EXPECT_EQ(lines, 2);
}

TEST_F(ReportRun, AnOutputDirThatCannotBeCreatedSaysWhy) {
    // A folder no one may create folders in, root included; its parent exists.
    const std::string made = "/sys/sonoglyph-cannot-create";
    // Tries the same thing the program will try. If it works, the premise does not hold on this
    // machine, so the folder is removed again and the test is skipped.
    if (::mkdir(made.c_str(), 0700) == 0) {
        ::rmdir(made.c_str());
        GTEST_SKIP() << "/sys takes new folders here";
    }
    // Read straight after the failed mkdir, since later calls may overwrite errno. This gives the
    // reason that the program should report for the same path.
    const std::string why = std::strerror(errno);
    const clitest::Outcome run = cli({"-o", made});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("Output directory " + made + " does not exist: cannot create it: " + why),
              std::string::npos)
        << run.output;
}

}  // namespace
