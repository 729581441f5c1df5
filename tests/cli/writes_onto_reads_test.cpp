// SPDX-License-Identifier: GPL-3.0-or-later
// The command line pointed at a folder the way a catalogue script would, with every file a
// run writes (an output, a merge, the report) named like one it reads (a source, the
// watermark, the manifest) or like another it writes, also in another case where the
// folder ignores case: every file there before stays byte-identical, and the exit status
// says what happened.
#include "run_cli.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace {

using testing_support::readBytes;
using testing_support::TempDir;
namespace fs = std::filesystem;

struct WriteCase {
    const char* what;
    std::vector<std::string> files;  // in the folder before the run: tones, or for "*.txt" a list of "b.wav"
    std::vector<std::string> args;   // "%" stands for the folder and a "/"
    int status;
    std::vector<std::string> made;  // the files the run must add; no other file may appear
};

std::string expand(const std::string& arg, const fs::path& folder) {
    std::string result;
    for (const char c : arg)
        result += c == '%' ? folder.string() + "/" : std::string(1, c);
    return result;
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) found.insert(fs::relative(entry.path(), folder).string());
    return found;
}

// Runs each case in a fresh folder made inside `root` and checks what it left.
void runCases(const fs::path& root, const std::vector<WriteCase>& cases) {
    int n = 0;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / ("case" + std::to_string(n++));
        fs::create_directories(folder);
        std::map<std::string, std::vector<std::byte>> before;
        for (const std::string& name : c.files) {
            fs::create_directories((folder / name).parent_path());
            if (name.ends_with(".txt"))
                std::ofstream(folder / name) << (folder / "b.wav").string() << "\n";
            else
                ASSERT_TRUE(testing_support::writeTone(folder / name, 1.0));
            before[name] = readBytes(folder / name);
        }
        std::vector<std::string> args {"-q"};
        for (const std::string& arg : c.args)
            args.push_back(expand(arg, folder));
        const fs::path log = root / ("log" + std::to_string(n) + ".txt");
        const clitest::Outcome run = clitest::finish(clitest::spawn(args, log), log);
        EXPECT_EQ(run.status, c.status) << run.output;

        std::set<std::string> expected(c.files.begin(), c.files.end());
        expected.insert(c.made.begin(), c.made.end());
        EXPECT_EQ(filesIn(folder), expected) << run.output;
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(readBytes(folder / name), bytes) << name;
    }
}

TEST(WritesOntoReads, NoFileTheRunReadsIsWrittenAndOptionConflictsCreateNothing) {
    TempDir dir;
    const std::vector<std::string> tones {"wm.wav", "intro.wav", "b.wav"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), tones.begin(), tones.end());
        return more;
    };
    runCases(
        dir.path(),
        {
            {"the report names a source",
             tones,
             {"-w", "%wm.wav", "--report", "%intro.wav", "%intro.wav", "%b.wav"},
             2,
             {}},
            {"the report names the watermark", tones, {"-w", "%wm.wav", "--report", "%wm.wav", "%intro.wav"}, 2, {}},
            {"the report names the manifest",
             with({"list.txt"}),
             {"-w", "%wm.wav", "--manifest", "%list.txt", "--report", "%list.txt"},
             2,
             {}},
            {"the report names an output",
             tones,
             {"-w", "%wm.wav", "-o", "%out", "--report", "%out/intro_WATERMARKED.wav", "%intro.wav"},
             2,
             {}},
            {"the report names a source spelt another way",
             tones,
             {"-w", "%wm.wav", "--report", "%./././intro.wav", "%b.wav", "%intro.wav"},
             2,
             {}},
            {"a report elsewhere is written",
             tones,
             {"-w", "%wm.wav", "--report", "%report.jsonl", "%intro.wav"},
             0,
             {"report.jsonl", "intro_WATERMARKED.wav"}},
            {"an output would replace the watermark",
             with({"voice.wav", "voice_tag.wav"}),
             {"-w", "%voice_tag.wav", "-s", "_tag", "%voice.wav", "%b.wav"},
             1,
             {"b_tag.wav"}},
            {"merge only beside an earlier product",
             with({"intro_WATERMARKED.wav"}),
             {"-w", "%wm.wav", "--no-watermark", "--merge", "0", "%intro.wav", "%b.wav"},
             0,
             {"intro_MERGED.wav"}},
            {"merge only of a source named like the suffix's output",
             with({"intro_WATERMARKED.wav"}),
             {"-w", "%wm.wav", "--no-watermark", "--merge", "0", "%intro.wav", "%intro_WATERMARKED.wav"},
             0,
             {"intro_MERGED.wav"}},
            {"merge only onto a taken name",
             with({"intro_MERGED.wav"}),
             {"-w", "%wm.wav", "--no-watermark", "--merge", "0", "%intro.wav", "%b.wav"},
             1,
             {}},
            {"the merged file is a source of the run",
             with({"intro_MERGED_WATERMARKED.wav"}),
             {"-w", "%wm.wav", "--merge", "0", "%intro.wav", "%b.wav", "%intro_MERGED_WATERMARKED.wav"},
             1,
             {}},
            {"the merged file would replace the watermark",
             with({"intro_MERGED_WATERMARKED.wav"}),
             {"-w", "%intro_MERGED_WATERMARKED.wav", "--merge", "0", "%intro.wav"},
             1,
             {}},
        });
}

// --folder-per-file: a source's folder planted as a link to another folder is not used; the
// file there stays byte-identical and nothing is dropped beside it.
TEST(WritesOntoReads, PerSourceFolderPlantedAsALinkIsRefused) {
    TempDir dir;
    for (const char* name : {"wm.wav", "in/song.wav", "in/other.wav", "elsewhere/song_WATERMARKED.wav"}) {
        fs::create_directories((dir / name).parent_path());
        ASSERT_TRUE(testing_support::writeTone(dir / name, 1.0));
    }
    const std::vector<std::byte> victim = readBytes(dir / "elsewhere/song_WATERMARKED.wav");
    fs::create_directories(dir / "out");
    fs::create_directory_symlink(dir / "elsewhere", dir / "out/song");
    const fs::path log = dir / "log.txt";
    const clitest::Outcome run
        = clitest::finish(clitest::spawn({"-q", "-w", dir / "wm.wav", "-o", dir / "out", "--folder-per-file",
                                          dir / "in/song.wav", dir / "in/other.wav"},
                                         log),
                          log);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("symbolic link"), std::string::npos) << run.output;
    EXPECT_EQ(readBytes(dir / "elsewhere/song_WATERMARKED.wav"), victim);
    EXPECT_EQ(filesIn(dir / "elsewhere"), std::set<std::string> {"song_WATERMARKED.wav"});
    EXPECT_EQ(readBytes(dir / "out/other/other.wav"), readBytes(dir / "in/other.wav"));
    EXPECT_TRUE(fs::exists(dir / "out/other/other_WATERMARKED.wav"));
}

// A folder that ignores case, as on a FAT or exFAT stick: an exFAT image mounted through
// FUSE, where each spelling of a name even has its own inode number. Skipped where no
// such folder can be made (no FUSE, no loop devices, not root, no exFAT tools).
class CaseFoldingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path image = dir / "exfat.img";
        fs::create_directories(mount);
        if (std::system(
                ("truncate -s 32M " + image.string() + " && mkfs.exfat " + image.string() + " >/dev/null 2>&1").c_str())
            != 0)
            GTEST_SKIP() << "no exFAT image can be made here";
        if (std::FILE* out = ::popen(("losetup -f --show " + image.string() + " 2>/dev/null").c_str(), "r")) {
            char name[64] = {};
            if (std::fgets(name, sizeof name, out)) loop = std::string(name).substr(0, std::string(name).find('\n'));
            ::pclose(out);
        }
        if (loop.empty()) GTEST_SKIP() << "no loop device";
        if (std::system(("mount.exfat-fuse " + loop + " " + mount.string() + " >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << "exFAT cannot be mounted through FUSE here";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) std::system(("umount " + mount.string()).c_str());
        if (!loop.empty()) std::system(("losetup -d " + loop).c_str());
    }

    TempDir dir;
    fs::path mount = dir / "stick";
    std::string loop;
    bool mounted = false;
};

TEST_F(CaseFoldingFolder, NamesThatDifferOnlyInCaseAreOneFile) {
    runCases(mount,
             {
                 {"two outputs differ only in case",
                  {"wm.wav", "a/Song.wav", "b/song.wav"},
                  {"-w", "%wm.wav", "-o", "%out", "%a/Song.wav", "%b/song.wav"},
                  1,
                  {"out/Song_WATERMARKED.wav"}},
                 {"an output is a source in another case",
                  {"wm.wav", "intro.wav", "INTRO_watermarked.wav"},
                  {"-w", "%wm.wav", "%intro.wav", "%INTRO_watermarked.wav"},
                  1,
                  {"INTRO_watermarked_WATERMARKED.wav"}},
                 {"an output is the watermark in another case",
                  {"Voice_Tag.wav", "voice.wav"},
                  {"-w", "%Voice_Tag.wav", "-s", "_tag", "%voice.wav"},
                  1,
                  {}},
                 {"the report is a source in another case",
                  {"wm.wav", "intro.wav"},
                  {"-w", "%wm.wav", "--report", "%INTRO.WAV", "%intro.wav"},
                  2,
                  {}},
             });
}

}  // namespace
