// SPDX-License-Identifier: GPL-3.0-or-later
// File names that carry terminal escape sequences: shown escaped in every line and in the
// progress bar, kept exact in the report.
#include "cli/console.h"
#include "cli/terminal_text.h"
#include "run_cli.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

using testing_support::TempDir;
using testing_support::writeBytes;
using testing_support::writeTone;
namespace fs = std::filesystem;

// No byte of `text` but a line end is a control character a terminal would act on.
bool onlyPrintable(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) return false;
    }
    return true;
}

TEST(TerminalText, EscapesWhatCouldSteerTheTerminalAndKeepsTheRest) {
    struct Case {
        std::string text, shown;
    };
    for (const Case& c : std::vector<Case> {
             {"/music/beat 01.wav", "/music/beat 01.wav"},
             {"/m\xC3\xBAsica/\xE6\x97\xA5\xF0\x9F\x98\x80.wav", "/m\xC3\xBAsica/\xE6\x97\xA5\xF0\x9F\x98\x80.wav"},
             {"a\x1B[2Jb.wav", "a\\033[2Jb.wav"},
             {"a\x1B]0;title\x07.wav", "a\\033]0;title\\007.wav"},
             {"two\nlines\r\t\x7F", "two\\012lines\\015\\011\\177"},
             {std::string("nul\0.wav", 8), "nul\\000.wav"},
             {"back\\slash", "back\\\\slash"},
             // C1 controls in UTF-8 (U+009B is a one-byte CSI), and bytes that are not UTF-8.
             {"\xC2\x9B"
              "31m",
              "\\302\\23331m"},
             {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},
             {"\xFF\xFE name", "\\377\\376 name"},
             {"cut\xE6\x97", "cut\\346\\227"},
             {"\xC0\xAF overlong", "\\300\\257 overlong"},
             {"\xED\xA0\x80 surrogate", "\\355\\240\\200 surrogate"},
         }) {
        EXPECT_EQ(cli::terminalText(c.text), c.shown) << c.shown;
    }
}

TEST(TerminalText, TheProgressBarShowsTheNameEscapedAndCutOnlyBetweenCharacters) {
    std::string wide;  // a cut 37 bytes from its end falls inside a three-byte character
    for (int i = 0; i < 15; ++i)
        wide += "\xE6\x97\xA5";
    for (const std::string& name : {std::string("evil\x1B[2J\x1B]0;owned\x07.wav"), wide + "x.wav"}) {
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* out = ::open_memstream(&buffer, &size);
        ASSERT_NE(out, nullptr);
        {
            cli::Console console(out, false, true);
            console.begin(1);
            console.fileStarted(0, "/in/" + name);
        }
        std::fclose(out);
        std::string shown(buffer, size);
        std::free(buffer);
        // The bar's own "clear the line" is the one sequence it may send.
        ASSERT_EQ(shown.rfind("\r\x1B[K", 0), 0u) << shown;
        shown.erase(0, 4);
        EXPECT_TRUE(onlyPrintable(shown)) << shown;
        const std::string tail = shown.substr(shown.rfind("  ") + 2);
        if (tail.starts_with("...")) {
            ASSERT_GT(tail.size(), 3u);
            EXPECT_NE(static_cast<unsigned char>(tail[3]) & 0xC0, 0x80) << "a character cut in two: " << tail;
        }
    }
}

TEST(TerminalText, ARunSaysEscapedNamesAndReportsThemExactly) {
    TempDir dir;
    ASSERT_TRUE(writeTone(dir / "wm.wav", 0.5, 44100, 1, 1000, 0.5));
    const std::string good = "good\x1B[31m red.wav";
    const std::string bad = "bad\x1B]0;owned\x07.wav";
    ASSERT_TRUE(writeTone(dir / good, 2.0));
    writeBytes(dir / bad, std::vector<std::byte>(4000, std::byte {0x5a}));
    const std::string log = dir / "log.txt";
    const clitest::Outcome run = clitest::finish(
        clitest::spawn({"-w", dir / "wm.wav", "-o", dir / "out", "--report", dir / "r.jsonl", dir / good, dir / bad},
                       log),
        log);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(onlyPrintable(run.output)) << run.output;
    EXPECT_NE(run.output.find("bad\\033]0;owned\\007.wav"), std::string::npos) << run.output;

    std::set<std::string> reported;
    std::ifstream report(dir / "r.jsonl");
    for (std::string line; std::getline(report, line);) {
        const auto entry = nlohmann::json::parse(line);
        if (entry.contains("source")) reported.insert(entry["source"].get<std::string>());
    }
    EXPECT_EQ(reported, (std::set<std::string> {dir / good, dir / bad}));
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / "good\x1B[31m red_WATERMARKED.wav"));
}

}  // namespace
