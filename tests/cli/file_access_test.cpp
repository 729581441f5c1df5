// SPDX-License-Identifier: GPL-3.0-or-later
// Sources at any path the system takes are read; one that cannot be opened says why in
// the system's words.
#include "run_cli.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;
using testing_support::writeTone;
namespace fs = std::filesystem;

// Some line of `output` names `name` and says `what`.
bool saysAbout(const std::string& output, const std::string& name, const std::string& what) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find(name) != std::string::npos && line.find(what) != std::string::npos) return true;
    return false;
}

TEST(FileAccess, LongPathsRenderAndUnopenableSourcesSayWhy) {
    TempDir dir;
    ASSERT_TRUE(writeTone(dir / "wm.wav", 0.5, 44100, 1, 1000, 0.5));
    // About 3000 bytes of nested folders: far past where a fixed path buffer would end.
    fs::path deep = dir.path();
    for (int level = 0; level < 15; ++level)
        deep /= std::string(200, static_cast<char>('a' + level));
    fs::create_directories(deep);
    const fs::path longSource = deep / "song.wav";
    // Made at a short path and moved: the tests' own writer has that fixed buffer.
    ASSERT_TRUE(writeTone(dir / "song.wav", 1.0));
    fs::rename(dir / "song.wav", longSource);
    ASSERT_GT(longSource.string().size(), 3000u);

    const struct {
        fs::path source;
        const char* reason;  // empty: it renders
    } cases[] = {
        {longSource, ""},
        {dir / "gone.wav", "No such file or directory"},
        {dir / (std::string(300, 'n') + ".wav"), "File name too long"},
        {dir / "wm.wav/inside.wav", "Not a directory"},
        {dir / "locked.wav", "Permission denied"},
    };
    ASSERT_TRUE(writeTone(dir / "locked.wav", 1.0));
    fs::permissions(dir / "locked.wav", fs::perms::none);
    // The superuser reads it all the same.
    const bool rootReads = ::access((dir / "locked.wav").c_str(), R_OK) == 0;

    std::vector<std::string> args {"-w", dir / "wm.wav"};
    for (const auto& c : cases)
        args.push_back(c.source);
    const std::string log = dir / "log.txt";
    const clitest::Outcome run = clitest::finish(clitest::spawn(args, log), log);
    EXPECT_EQ(run.status, 1) << run.output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.filename().string().substr(0, 40));
        if (*c.reason == 0) {
            const fs::path output = deep / "song_WATERMARKED.wav";
            ASSERT_TRUE(fs::exists(output)) << run.output;
            fs::rename(output, dir / "out.wav");
            EXPECT_NEAR(testing_support::readBack(dir / "out.wav").seconds(), 1.0, 1e-3);
        } else if (c.source.filename() != "locked.wav" || !rootReads) {
            EXPECT_TRUE(saysAbout(run.output, "cannot open " + c.source.string() + ": " + c.reason, "error code 1"))
                << run.output;
        }
    }
}

}  // namespace
