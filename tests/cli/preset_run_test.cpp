// SPDX-License-Identifier: GPL-3.0-or-later
// The built sonoglyph-cli with presets that are not what they seem: a FIFO, a device and a
// folder are refused at once, and a damaged key is a note on the settings, not a source.
#include "run_cli.h"
#include "settings/text_file.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeTone;
namespace fs = std::filesystem;

// Each test gets a fresh folder with a short watermark and one source. The source's bytes are kept
// so that a test can show the run left the file untouched.
struct PresetRun : ::testing::Test {
    TempDir dir;
    std::string wm, source;
    std::vector<std::byte> sourceBytes;
    void SetUp() override {
        wm = dir / "wm.wav";
        source = dir / "a.wav";
        ASSERT_TRUE(writeTone(wm, 0.5, 44100, 1, 1000, 0.5));
        ASSERT_TRUE(writeTone(source, 2.0));
        sourceBytes = readBytes(source);
    }
    // Every run in a test uses the same log path, and the outcome carries the exit status and the
    // output to be checked.
    clitest::Outcome cli(const std::vector<std::string>& args) {
        const std::string log = dir / "log.txt";
        // Generous: a hang, not the time taken, is what fails.
        return clitest::finishWithin(clitest::spawn(args, log), log, std::chrono::seconds(60));
    }
};

// Reading from a FIFO without a writer would wait for ever, and /dev/zero never ends, so the kind
// of file has to be found out before its content is read.
TEST_F(PresetRun, APresetThatIsNotARegularFileIsRefusedWithoutWaitingOnIt) {
    struct Case {
        std::string name;
        // Creates the odd preset at the given path. An ASSERT inside such a function leaves only
        // that function, so the caller has to check for it.
        std::function<void(const fs::path&)> make;
        std::string why;
    };
    for (const Case& c : std::vector<Case> {
             {"fifo.wp", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
             {"zero.wp", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
             {"folder.wp", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
         }) {
        SCOPED_TRACE(c.name);
        const fs::path preset = dir / c.name;
        // Turns a fatal failure inside make into the end of this test; otherwise the run would go
        // on without the preset it needs.
        ASSERT_NO_FATAL_FAILURE(c.make(preset));
        // A good watermark and source are supplied, so the preset is the only thing left to
        // refuse.
        const clitest::Outcome run = cli({"--preset", preset, "-w", wm, "-o", dir / "out", source});
        // Status 2 marks a run refused for its settings; a run that starts but skips a source ends
        // with 1, as the next test shows.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("cannot read preset " + preset.string() + ": " + c.why), std::string::npos)
            << run.output;
        // The refusal has to come before anything is created.
        EXPECT_FALSE(fs::exists(dir / "out"));
        EXPECT_EQ(readBytes(source), sourceBytes);
    }
}

// Both cases use the same damaged preset, so the difference in status can come only from the added
// text file.
TEST_F(PresetRun, AKeyThePresetCannotGiveIsSaidButCountsAsNoSource) {
    const fs::path preset = dir / "p.wp";
    std::ofstream(preset, std::ios::binary)
        << settings::encodeLines({"[Form1]", "Combobox4.Text=" + wm, "combobox2.itemindex=99", "Label3.Caption=x"});
    const fs::path text = dir / "notes.txt";
    std::ofstream(text) << "not audio";
    struct Case {
        std::vector<std::string> sources;
        int status;
        std::string summary;
    };
    for (const Case& c : std::vector<Case> {
             {{source}, 0, "1 rendered, 0 failed, 0 skipped (0: output exists)"},
             // A source passed over still counts, beside the preset's notes.
             {{source, text}, 1, "1 rendered, 0 failed, 1 skipped (0: output exists)"},
         }) {
        std::vector<std::string> args {"--preset", preset, "-o", dir / "out"};
        args.insert(args.end(), c.sources.begin(), c.sources.end());
        // Clears the previous case's output; both summaries expect no source to be skipped because
        // its output exists.
        fs::remove_all(dir / "out");
        const clitest::Outcome run = cli(args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.summary), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("preset " + preset.string() + ": combobox2.itemindex"), std::string::npos)
            << run.output;
        // The good Combobox4.Text key beside the damaged ones still supplies the watermark, since
        // no -w is given here.
        EXPECT_TRUE(fs::is_regular_file(dir / "out/a_WATERMARKED.wav"));
        EXPECT_EQ(readBytes(source), sourceBytes);
    }
}

}  // namespace
