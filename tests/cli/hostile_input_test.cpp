// SPDX-License-Identifier: GPL-3.0-or-later
// The command line over a folder of everything a careless script or a new user might
// hand it: every source stays byte-identical, every failure is reported with exit 1,
// and nothing but complete outputs is left behind.
#include "run_cli.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

using testing_support::readBack;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;
using testing_support::writeTone;
namespace fs = std::filesystem;

// One row drives both halves of the test: make puts the entry in the input folder before the run,
// and the other fields say what must hold afterwards.
struct HostileSource {
    std::string name;  // in the input folder
    std::function<void(const fs::path&)> make;
    // With nullopt the output path stays out of the expected set, so an output that appears anyway
    // fails the final comparison.
    std::optional<double> outputSeconds;  // the output's length when one must exist
    // Empty skips the check, so nothing is required of the log for that source.
    std::string message;                  // a piece of what must be said about it
};

// Some line of `output` names `name` and says `what`.
bool saysAbout(const std::string& output, const std::string& name, const std::string& what) {
    // Both pieces must share a line, or a message about one source could pass for another's.
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find(name) != std::string::npos && line.find(what) != std::string::npos) return true;
    return false;
}

TEST(HostileInput, EverySourceSurvivesAndOnlyCompleteOutputsRemain) {
    TempDir dir;
    const fs::path in = dir / "in";
    fs::create_directories(in);
    ASSERT_TRUE(writeTone(dir / "wm.wav", 0.5, 44100, 1, 1000, 0.5));

    // The bytes 0xff and 0xfe never occur in valid UTF-8, so this name has to travel as raw bytes.
    const std::string nonUtf8 = "\xff\xfe name.wav";
    const std::vector<HostileSource> sources {
        {"good.wav", [](const fs::path& p) { writeTone(p, 2.0); }, 2.0, ""},
        {nonUtf8, [](const fs::path& p) { writeTone(p, 1.0); }, 1.0, ""},
        {"empty.wav", [](const fs::path& p) { writeBytes(p, {}); }, std::nullopt, "cannot open"},
        {"header-only.wav", [](const fs::path& p) { writeTone(p, 0.0); }, std::nullopt, "no audio"},
        {"truncated.wav",
         [](const fs::path& p) {
             writeTone(p, 2.0);
             std::vector<std::byte> bytes = readBytes(p);
             // 44 + 176400 = 176444 bytes stay, while the header was written for two seconds; the
             // output must follow the data and last 1.0 s.
             bytes.resize(44 + 44100 * 4);  // the header and one second of the two
             writeBytes(p, bytes);
         },
         1.0, ""},
        {"lying-flac.wav", [](const fs::path& p) { testing_support::writeLyingFlac(p, 1.0, 3600.0); }, 1.0, ""},
        {"garbage.mp3", [](const fs::path& p) { writeBytes(p, std::vector<std::byte>(5000, std::byte {0x5a})); },
         std::nullopt, "cannot open"},
        {"fifo.wav", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, std::nullopt,
         "not a regular file"},
        {"zero.wav", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, std::nullopt, "not a regular file"},
        {"folder.wav", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt, "is a folder"},
        {"loop.wav", [](const fs::path& p) { fs::create_symlink(p, p); }, std::nullopt, "cannot open"},
    };
    std::vector<std::string> args {"-w",       dir / "wm.wav",      "-o", dir / "out", "-j", "2",
                                   "--report", dir / "report.jsonl"};
    std::map<fs::path, std::vector<std::byte>> before;
    for (const HostileSource& source : sources) {
        // An ASSERT inside make only leaves the lambda; this wrapper turns a failed mkfifo into
        // the end of the test.
        ASSERT_NO_FATAL_FAILURE(source.make(in / source.name)) << source.name;
        args.push_back(in / source.name);
        // symlink_status looks at the link itself, so zero.wav is skipped; reading through it
        // would never end, and opening the fifo could block.
        if (fs::is_regular_file(fs::symlink_status(in / source.name)))
            before[in / source.name] = readBytes(in / source.name);
    }

    const clitest::Outcome run = clitest::finish(clitest::spawn(args, dir / "log.txt"), dir / "log.txt");
    // One failed source is enough for status 1, even though four others render.
    EXPECT_EQ(run.status, 1) << run.output;

    // The log and the report land inside the temporary folder too, so the walk below will find
    // them.
    std::set<fs::path> expected {dir / "report.jsonl", dir / "log.txt", dir / "wm.wav"};
    for (const HostileSource& source : sources) {
        SCOPED_TRACE(source.name);
        expected.insert(in / source.name);
        const fs::path output = dir / "out" / (fs::path(source.name).stem().string() + "_WATERMARKED.wav");
        if (source.outputSeconds) {
            expected.insert(output);
            EXPECT_NEAR(readBack(output).seconds(), *source.outputSeconds, 1e-3);
        }
        if (!source.message.empty()) {
            EXPECT_TRUE(saysAbout(run.output, source.name, source.message)) << run.output;
        }
    }
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(readBytes(path), bytes) << path;

    std::set<fs::path> found;
    std::error_code ec;
    // The error_code forms keep a failed step from throwing; the walk then stops early and the
    // comparison shows what was missed.
    for (fs::recursive_directory_iterator it(dir.path(), ec), end; !ec && it != end; it.increment(ec))
        if (!fs::is_directory(it->symlink_status(ec))) found.insert(it->path());
    // The walk collects no directories, so this source cannot appear in found.
    expected.erase(in / "folder.wav");
    // Equality works both ways: a lost source or output fails, and so does a leftover partial
    // file.
    EXPECT_EQ(found, expected);
}

}  // namespace
