// SPDX-License-Identifier: GPL-3.0-or-later
// The built sonoglyph-cli on synthesised files: outputs, messages, exit status, Ctrl+C.
#include "files/process_identity.h"
#include "files/temporary_names.h"
#include "run_cli.h"
#include "settings/text_file.h"
#include "temp_dir.h"
#include "test_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::Format;
using testing_support::readBack;
using testing_support::TempDir;
using testing_support::writeTone;
namespace fs = std::filesystem;

using clitest::finish;
using clitest::Outcome;
using clitest::spawn;

// Gives a test its own folder and watermark, and runs the program to its end with cli. Tests that
// have to signal a running program call spawn and finish themselves, with the same kind of log
// file.
struct CliFixture : ::testing::Test {
    TempDir dir;
    std::string wm;
    void SetUp() override {
        wm = dir / "wm.wav";
        // The length of exactly 1 s matters to the tests: a copy placed at 2 s ends at 3 s, which
        // decides whether it fits a source.
        ASSERT_TRUE(writeTone(wm, 1.0, 44100, 1, 1000, 0.5));
    }
    // Starts the program, waits for it and returns its exit status with what it printed. Arguments
    // are separate strings, so paths are given unquoted, spaces and all.
    Outcome cli(const std::vector<std::string>& args) {
        const std::string log = dir / "log.txt";
        return finish(spawn(args, log), log);
    }
    std::vector<std::string> leftovers(const fs::path& where) {
        // The program may be renaming files meanwhile: a vanished entry just ends the look.
        std::vector<std::string> found;
        std::error_code ec;
        // Both the constructor and increment take the error_code, because the plain forms would
        // throw if an entry vanished. An empty result can therefore also mean that the look ended
        // early, so tests that rely on it ask after the program has ended.
        for (fs::recursive_directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".part" || files::isPrivateFolderName(it->path().filename().string()))
                found.push_back(it->path().string());
        return found;
    }
};

// A settings error exits with 2 and creates nothing, not even the output folder.
TEST_F(CliFixture, SettingsErrorsExitWithTwoAndTheWindowsMessage) {
    // A good source, so that in the cases that name it the error comes from the option or file
    // being tested.
    ASSERT_TRUE(writeTone(dir / "a.wav", 1.0));
    std::ofstream(dir / "notes.txt") << "not a folder";
    std::ofstream(dir / "text.wav") << "not audio";
    // Zero seconds makes a valid header with no sound behind it. The program opens such a file but
    // must still refuse it as a watermark, with "no audio" where the text file gets "not audio".
    ASSERT_TRUE(writeTone(dir / "header-only.wav", 0.0));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The two missing output folders differ: x/y lacks its parent too and is refused for that,
    // while made could be created. The cases with made fail for another reason, so they show that
    // the watermark and the report are checked before any folder is created.
    for (const Case& c : std::vector<Case> {
             {{dir / "a.wav"}, "Please choose a watermark file"},
             {{"-w", dir / "nowm.wav", dir / "a.wav"}, "Can't find watermark file: " + (dir / "nowm.wav").string()},
             {{"-w", wm}, "No files in the list"},
             {{"-w", wm, dir / "notes.txt"}, "No files in the list"},
             {{"-w", wm, "-o", "", dir / "a.wav"}, "Please choose output directory"},
             {{"-w", wm, "-o", dir / "x/y", dir / "a.wav"},
              "Output directory " + (dir / "x/y").string() + " does not exist"},
             {{"-w", wm, "--every", "0", dir / "a.wav"}, "--every takes a whole number from 1 to 3600"},
             {{"-w", wm, "--at", "-5", dir / "a.wav"}, "--at takes a whole number from 0"},
             {{"-w", wm, "--once", "--no-watermark", dir / "a.wav"}, "give one of them"},
             {{"-w", wm, "--pan", "3", "--random-pan", dir / "a.wav"}, "give one of them"},
             {{"-w", wm, "-s", "_x/../../y", dir / "a.wav"}, "The output file suffix can't contain \"/\""},
             {{"-w", wm, "-o", dir / "notes.txt", dir / "a.wav"},
              "Output directory " + (dir / "notes.txt").string() + " is a file, not a folder"},
             {{"-w", dir / "text.wav", "-o", dir / "made", dir / "a.wav"},
              "cannot decode watermark file " + (dir / "text.wav").string() + ": not audio"},
             {{"-w", dir / "header-only.wav", "-o", dir / "made", dir / "a.wav"},
              "cannot decode watermark file " + (dir / "header-only.wav").string() + ": no audio"},
             {{"-w", wm, "-o", dir / "made", "--report", dir / "no/such/report.jsonl", dir / "a.wav"},
              "cannot write report"},
         }) {
        const Outcome run = cli(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        // Looks for a piece of the output, since the program may print more around the message.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "a_WATERMARKED.wav"));
    EXPECT_FALSE(fs::exists(dir / "made"));
}

TEST_F(CliFixture, APresetRendersWhatTheSameOptionsRender) {
    ASSERT_TRUE(writeTone(dir / "a.wav", 4.0, 44100, 2));
    fs::create_directories(dir / "byPreset");
    fs::create_directories(dir / "byOptions");
    // Values here are paired with the options further down, and a change to one side needs the
    // same change on the other: the suffix _SPOT with -s, spinedit1 with --at 0, spinedit2 with
    // --every 2, trackbar1 with --volume 150 and trackbar2 with --pan 4. An itemindex is a
    // position in a list of choices, so its number does not appear among the options.
    std::ofstream(dir / "p.wp", std::ios::binary) << settings::encodeLines({
        "[Form1]",
        "Combobox4.Text=" + wm,
        "ComboBox5.Text=" + (dir / "byPreset").string(),
        "Edit3.Text=_SPOT",
        "spinedit1.value=0",
        "spinedit2.value=2",
        "trackbar1.position=150",
        "trackbar2.position=4",
        "checkbox2.checked=False",
        "combobox1.itemindex=1",
        "combobox2.itemindex=3",
        "combobox6.itemindex=6",
        "radiogroup1.itemindex=1",
        "",
    });
    // No -w and no -o on this command line: the watermark and the output folder come from the
    // preset, so the run also proves that both are taken from it.
    const Outcome preset = cli({"--preset", dir / "p.wp", "--quiet", dir / "a.wav"});
    ASSERT_EQ(preset.status, 0) << preset.output;
    const Outcome options = cli({"-w",
                                 wm,
                                 "-o",
                                 dir / "byOptions",
                                 "-s",
                                 "_SPOT",
                                 "--at",
                                 "0",
                                 "--every",
                                 "2",
                                 "--volume",
                                 "150",
                                 "--pan",
                                 "4",
                                 "--channels",
                                 "1",
                                 "--rate",
                                 "22050",
                                 "--mp3-bitrate",
                                 "80",
                                 "-f",
                                 "mp3",
                                 "--quiet",
                                 dir / "a.wav"});
    ASSERT_EQ(options.status, 0) << options.output;
    auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string rendered = bytes(dir / "byPreset/a_SPOT.mp3");
    // A file that cannot be opened reads as an empty string, so two missing outputs would compare
    // equal. This check rules that out.
    EXPECT_FALSE(rendered.empty());
    EXPECT_EQ(rendered, bytes(dir / "byOptions/a_SPOT.mp3"));
}

TEST_F(CliFixture, RendersAFolderOfMixedFilesAndReportsTheBadOne) {
    const fs::path in = dir.path() / "in";
    fs::create_directories(in);
    ASSERT_TRUE(writeTone(in / "a.wav", 3.0, 44100, 2));
    ASSERT_TRUE(writeTone(in / "b.MP3", 3.0, 44100, 2, 440, 0.3, Format::mp3));
    ASSERT_TRUE(writeTone(in / "c.ogg", 3.0, 22050, 1, 440, 0.3, Format::ogg));
    ASSERT_TRUE(writeTone(in / "d.aif", 3.0, 48000, 2, 440, 0.3, Format::aiff));
    // The name has a sound file's extension, so the file is accepted as a source and fails when it
    // is opened. notes.txt is turned away by its kind and reported as skipped instead.
    std::ofstream(in / "broken.wav") << "RIFF but not really";
    std::ofstream(in / "notes.txt") << "text";
    std::vector<std::string> args {"-w", wm, "-o", dir / "out", "-f", "mp3", "--mp3-bitrate", "64", "--quiet"};
    // The upper-case extension of b.MP3 must be recognised like the others, and its output still
    // gets a lower-case .mp3.
    for (const char* name : {"a.wav", "b.MP3", "c.ogg", "d.aif", "broken.wav", "notes.txt"})
        args.push_back((in / name).string());

    const Outcome run = cli(args);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot open " + (in / "broken.wav").string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("skipped " + (in / "notes.txt").string()), std::string::npos) << run.output;
    for (const char* stem : {"a", "b", "c", "d"}) {
        const auto back = readBack(dir / (std::string("out/") + stem + "_WATERMARKED.mp3"));
        EXPECT_TRUE(back.ok) << stem;
        // The sources have three sample rates and one or two channels, and all must come out as
        // long as they went in. The tolerance leaves room for MP3, which codes sound in whole
        // frames and adds padding.
        EXPECT_NEAR(back.seconds(), 3.0, 0.1) << stem;
    }
    EXPECT_FALSE(fs::exists(dir / "out/broken_WATERMARKED.mp3"));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// A source where no copy fits (shorter than the first insertion, or no copy ending by its
// end under --keep-length) renders as ever, but says so: a line per file, the report's
// note, and a count in both summaries. A copy that ends exactly at the end still counts.
TEST_F(CliFixture, SourcesWhereNoCopyFitsAreSaidPerFileAndCounted) {
    // With the first copy at 2 s and a watermark of 1 s, 0.6 s ends before the copy starts, 2.5 s
    // would cut it off, and 3.0 s holds it exactly.
    const struct {
        const char* name;
        double seconds;
        const char* note;  // empty: a copy fits
    } cases[] = {
        {"oneshot.wav", 0.6, "no watermark copy fits (0.6 s, first copy at 2 s)"},
        {"short.wav", 2.5, "no watermark copy fits (2.5 s, first copy at 2 s)"},
        {"fits.wav", 3.0, ""},
    };
    std::vector<std::string> args {"-w", wm,  "-o",       dir / "out",    "--at", "2", "--keep-length",
                                   "-j", "1", "--report", dir / "r.jsonl"};
    std::vector<std::vector<std::byte>> sourceBytes;
    for (const auto& c : cases) {
        ASSERT_TRUE(writeTone(dir / c.name, c.seconds, 44100, 2));
        args.push_back(dir / c.name);
        // Read before the run, to show afterwards that rendering left the source itself untouched.
        sourceBytes.push_back(testing_support::readBytes(dir / c.name));
    }
    const Outcome run = cli(args);
    // A source without a copy is a note, not a failure, so the status stays 0.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 rendered, 0 failed, 0 skipped (0: output exists), 2 without a watermark copy"),
              std::string::npos)
        << run.output;
    std::ifstream in(dir / "r.jsonl");
    const std::string report((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(report.find(R"("no_copy":2)"), std::string::npos) << report;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // For the source that fits, the note is empty and this is just the path with a colon. The
        // else branch below then demands that no message at all was printed for that file.
        const std::string line = (dir / cases[i].name).string() + ": " + cases[i].note;
        if (*cases[i].note) {
            EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << run.output;
            // The report is searched as plain text, so this holds as long as the path has no
            // character that JSON would escape.
            EXPECT_NE(report.find(R"("note":")" + line + '"'), std::string::npos) << report;
        } else {
            EXPECT_EQ(run.output.find(line), std::string::npos) << run.output;
        }
        EXPECT_EQ(testing_support::readBytes(dir / cases[i].name), sourceBytes[i]);
        EXPECT_TRUE(readBack(dir / "out" / (fs::path(cases[i].name).stem().string() + "_WATERMARKED.wav")).ok);
    }
    // One line for each of the three sources and one for the summary.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4);
    EXPECT_NE(report.find(R"("note":null)"), std::string::npos) << report;
}

TEST_F(CliFixture, ParallelOutputsEqualSerialOnesAndSkipExistingResumes) {
    std::vector<std::string> sources;
    for (int i = 0; i < 6; ++i) {
        sources.push_back(dir / ("s" + std::to_string(i) + ".wav"));
        // Lengths of 2 to 7 s and pitches of 200 to 450 Hz make all six outputs different, so a
        // mix-up between parallel jobs would show in the bytes.
        ASSERT_TRUE(writeTone(sources.back(), 2.0 + i, 44100, 2, 200.0 + 50 * i));
    }
    auto render = [&](const std::string& jobs, const std::string& out) {
        std::vector<std::string> args {"-w", wm, "-o", dir / out, "--every", "1", "--pan", "4", "-j", jobs, "-q"};
        args.insert(args.end(), sources.begin(), sources.end());
        return cli(args);
    };
    ASSERT_EQ(render("1", "serial").status, 0);
    ASSERT_EQ(render("3", "parallel").status, 0);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "/s" + std::to_string(i) + "_WATERMARKED.wav";
        std::ifstream a(dir / ("serial" + name), std::ios::binary), b(dir / ("parallel" + name), std::ios::binary);
        const std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
        // Without this, two outputs that are both missing would read as empty and count as equal.
        EXPECT_FALSE(x.empty());
        // Compared inside EXPECT_TRUE so that a failure does not print two whole sound files.
        EXPECT_TRUE(x == y) << name;
    }

    // Resume: the first three outputs are there, so only the rest render.
    for (int i = 3; i < 6; ++i)
        fs::remove(dir / ("parallel/s" + std::to_string(i) + "_WATERMARKED.wav"));
    const auto kept = fs::last_write_time(dir / "parallel/s0_WATERMARKED.wav");
    // The interval and pan of the first runs are left out, since this part looks at which files
    // are rendered and not at their contents. There is no -q either, because the summary line is
    // needed below.
    std::vector<std::string> args {"-w", wm, "-o", dir / "parallel", "--skip-existing"};
    args.insert(args.end(), sources.begin(), sources.end());
    const Outcome resumed = cli(args);
    EXPECT_EQ(resumed.status, 0);
    EXPECT_NE(resumed.output.find("3 rendered, 0 failed, 3 skipped"), std::string::npos) << resumed.output;
    // An unchanged time shows that the output was passed over, where a new render with the same
    // bytes would otherwise go unnoticed.
    EXPECT_EQ(fs::last_write_time(dir / "parallel/s0_WATERMARKED.wav"), kept);
    EXPECT_TRUE(fs::exists(dir / "parallel/s5_WATERMARKED.wav"));
}

// No output is written over a source of the run (compared as files: a hard link counts)
// or over another source's output: those sources are reported and passed over, exit 1.
TEST_F(CliFixture, OutputsNeverReplaceASourceOrAnotherSourcesOutput) {
    fs::create_directories(dir.path() / "d");
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    ASSERT_TRUE(writeTone(dir / "d/x.wav", 2.0, 44100, 2));
    ASSERT_TRUE(writeTone(dir / "d/y.wav", 1.0, 44100, 2));
    // The name x.wav's output would get is now a second name for y.wav. The two paths differ, so
    // comparing names would miss it and the render of x.wav would go over a source.
    fs::create_hard_link(dir / "d/y.wav", dir / "d/x_WATERMARKED.wav");
    ASSERT_TRUE(writeTone(dir / "a/song.wav", 3.0, 44100, 2));
    ASSERT_TRUE(writeTone(dir / "b/song.wav", 1.0, 44100, 2));
    const auto sourceBytes = testing_support::readBytes(dir / "d/y.wav");

    const Outcome beside = cli({"-w", wm, "-j", "2", dir / "d/x.wav", dir / "d/y.wav"});
    EXPECT_EQ(beside.status, 1) << beside.output;
    EXPECT_NE(beside.output.find("skipped " + (dir / "d/x.wav").string() + ": its output "
                                 + (dir / "d/x_WATERMARKED.wav").string() + " is a source of this run"),
              std::string::npos)
        << beside.output;
    EXPECT_EQ(testing_support::readBytes(dir / "d/y.wav"), sourceBytes);
    // Only x.wav is passed over: y.wav has an output name of its own and renders in the same run.
    EXPECT_TRUE(readBack(dir / "d/y_WATERMARKED.wav").ok);

    // Both sources have the same file name, so with one output folder both want
    // out/song_WATERMARKED.wav. The first in the order of the arguments gets it, also with two
    // jobs at work.
    const Outcome shared = cli({"-w", wm, "-o", dir / "out", "-j", "2", dir / "a/song.wav", dir / "b/song.wav"});
    EXPECT_EQ(shared.status, 1) << shared.output;
    EXPECT_NE(shared.output.find("skipped " + (dir / "b/song.wav").string() + ": its output "
                                 + (dir / "out/song_WATERMARKED.wav").string() + " is also the output of "
                                 + (dir / "a/song.wav").string()),
              std::string::npos)
        << shared.output;
    EXPECT_NE(shared.output.find("1 rendered, 0 failed, 1 skipped"), std::string::npos) << shared.output;
    // a/song.wav lasts 3 s and b/song.wav 1 s, so the length tells whose render is in the file.
    EXPECT_NEAR(readBack(dir / "out/song_WATERMARKED.wav").seconds(), 3.0, 1e-9);
}

// A folder rendered beside its sources and given again: the earlier outputs are passed
// over as such (a note, exit 0) and the sources render anew, never an output of an output.
TEST_F(CliFixture, EarlierOutputsGivenAgainArePassedOver) {
    fs::create_directories(dir.path() / "beats");
    ASSERT_TRUE(writeTone(dir / "beats/beat1.wav", 1.0, 44100, 2));
    ASSERT_TRUE(writeTone(dir / "beats/beat2.wav", 1.0, 44100, 2));
    // Leaves the two outputs beside their sources under the default suffix, which is what makes
    // them turn up in a listing of the folder.
    ASSERT_EQ(cli({"-w", wm, dir / "beats/beat1.wav", dir / "beats/beat2.wav"}).status, 0);

    // As a shell's glob lists the folder now: each earlier output after its source.
    const Outcome again = cli({"-w", wm, dir / "beats/beat1.wav", dir / "beats/beat1_WATERMARKED.wav",
                               dir / "beats/beat2.wav", dir / "beats/beat2_WATERMARKED.wav"});
    // Passing over an earlier output is no error, unlike the sources whose output would clash,
    // which end a run with 1.
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("skipped " + (dir / "beats/beat1_WATERMARKED.wav").string() + ": it is the output of "
                                + (dir / "beats/beat1.wav").string() + " from an earlier run"),
              std::string::npos)
        << again.output;
    EXPECT_NE(again.output.find("2 rendered, 0 failed, 2 skipped (0: output exists, 2: an earlier output)"),
              std::string::npos)
        << again.output;
    // The name that would appear if an earlier output were taken for a source and rendered once
    // more.
    EXPECT_FALSE(fs::exists(dir / "beats/beat1_WATERMARKED_WATERMARKED.wav"));
}

// An output that cannot be written fails its source (exit 1) and removes what was made
// for it; the other sources render.
TEST_F(CliFixture, UnwritableOutputExitsWithOneAndRemovesWhatWasMadeForIt) {
    ASSERT_TRUE(writeTone(dir / "a.wav", 1.0));
    ASSERT_TRUE(writeTone(dir / "b.wav", 1.0));
    // A file cannot be renamed over a folder, whoever runs the test, whereas permission bits would
    // not stop a run as root.
    fs::create_directories(dir.path() / "out/a/a_WATERMARKED.wav");  // a folder where the output goes
    // With --folder-per-file a source gets a folder named after it, holding its output and a copy
    // of the source. The failure of a.wav must be cleared from out/a without touching out/b.
    const Outcome run = cli({"-w", wm, "-o", dir / "out", "--folder-per-file", dir / "a.wav", dir / "b.wav"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write " + (dir / "out/a/a_WATERMARKED.wav").string()), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir / "out/a/a.wav"));  // the source copy made for it
    // This folder was there before the run, so it is not among the things made for the failed
    // source and has to stay.
    EXPECT_TRUE(fs::is_directory(dir / "out/a/a_WATERMARKED.wav"));
    EXPECT_TRUE(readBack(dir / "out/b/b_WATERMARKED.wav").ok);
    EXPECT_TRUE(fs::exists(dir / "out/b/b.wav"));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// --help lists every option and the exit statuses; --version says the version. Both
// print to standard output and exit with 0, as manual-page generators expect.
TEST_F(CliFixture, HelpAndVersion) {
    const Outcome help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    // Pieces of the text are looked for, so the wording around them can change freely. The ones
    // with runs of spaces, such as the exit status line, also hold the column layout in place.
    for (const char* text : {"Usage: sonoglyph-cli [OPTIONS] [FILE...]",
                             "--watermark FILE",
                             "--output-dir DIR",
                             "--folder-per-file",
                             "--suffix",
                             "--at",
                             "--every",
                             "--once",
                             "--no-watermark",
                             "--keep-length",
                             "--volume",
                             "--pan",
                             "--random-pan",
                             "--format",
                             "--channels",
                             "--rate HZ  ",
                             "48000 44100 32000 22050 16000 11025 or 8000 (default 44100)",
                             "--mp3-bitrate",
                             "--ogg-quality",
                             "--jobs",
                             "--skip-existing",
                             "--quiet",
                             "--version",
                             "Exit status:",
                             "  2    a settings error"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text << "\n" << help.output;
    const Outcome version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compared whole, so nothing else may be printed. SONOGLYPH_VERSION has to be a string
    // literal, since it is joined to its neighbours by the compiler.
    EXPECT_EQ(version.output, "sonoglyph-cli " SONOGLYPH_VERSION "\n");
}

TEST_F(CliFixture, EmptySuffixFallsBackToTheDefaultWithTheMessage) {
    ASSERT_TRUE(writeTone(dir / "a.wav", 1.0));
    const Outcome run = cli({"-w", wm, "-s", "", dir / "a.wav"});
    // An empty suffix is replaced and the run goes on, unlike an empty output folder, which is a
    // settings error with status 2.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Output file suffix field can't be empty, using default: \"_WATERMARKED\""),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "a_WATERMARKED.wav"));
}

// Ctrl+C, SIGTERM (service managers, timeout) and SIGHUP all stop the run the same way:
// finished outputs kept, the unfinished one and what was made for it removed, 128 + N.
TEST_F(CliFixture, StopSignalsRemoveTheUnfinishedAndKeepTheFinished) {
    ASSERT_TRUE(writeTone(dir / "short.wav", 1.0));
    // Half an hour at 8000 Hz in one channel is quick to write, but at --rate 48000 it takes long
    // to render, so the program is still busy with it when the signal comes.
    ASSERT_TRUE(writeTone(dir / "long.wav", 1800.0, 8000, 1));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Clears what the previous signal's round left, so that the wait below sees this run's
        // files and not old ones.
        fs::remove_all(dir / "out");
        const std::string log = dir / "log.txt";
        // One job takes the sources in order, so short.wav is finished by the time long.wav
        // begins, and there is one finished and one unfinished file to look at.
        const pid_t pid = spawn({"-w", wm, "-o", dir / "out", "--folder-per-file", "-j", "1", "--rate", "48000",
                                 dir / "short.wav", dir / "long.wav"},
                                log);
        // Wait until the long render has begun (its folder and source copy exist), then stop it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto longHasBegun = [&] {
            std::error_code ec;
            return fs::exists(dir / "out/long/long.wav", ec);
        };
        while (std::chrono::steady_clock::now() < deadline && !longHasBegun())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Tells a wait that ran out after 60 s from one that ended because the render began.
        // Without it the signal might go to a program that is still starting.
        ASSERT_TRUE(longHasBegun());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, signal);
        const Outcome run = finish(pid, log);

        // The shell's convention for a program ended by a signal: SIGHUP is 1 and gives 129,
        // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
        EXPECT_EQ(run.status, 128 + signal) << run.output;
        EXPECT_NE(run.output.find("kept " + (dir / "out/short/short_WATERMARKED.wav").string()), std::string::npos)
            << run.output;
        EXPECT_TRUE(readBack(dir / "out/short/short_WATERMARKED.wav").ok);
        EXPECT_TRUE(fs::exists(dir / "out/short/short.wav"));  // the finished file's source copy stays
        EXPECT_FALSE(fs::exists(dir / "out/long"));            // made for the unfinished one: gone
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

// Killed outright mid-file, a run leaves its finished outputs and nothing else. The next run
// into the folder removes what killed runs left under our temporary names once their
// process is gone, and never a file of a live process.
TEST_F(CliFixture, KilledRunLeavesNoTemporaryAndTheNextRunClearsStaleOnes) {
    ASSERT_TRUE(writeTone(dir / "short.wav", 1.0));
    ASSERT_TRUE(writeTone(dir / "long.wav", 1800.0, 8000, 1));
    const fs::path out = dir / "out";
    fs::create_directory(out);
    // No --folder-per-file this time, so the output folder should hold outputs and nothing else,
    // and its listing can be compared as a whole.
    const pid_t pid = spawn({"-w", wm, "-o", out, "-j", "1", "--rate", "48000", dir / "short.wav", dir / "long.wav"},
                            dir / "log.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With one job, the first output appearing means that the long file is next.
    while (std::chrono::steady_clock::now() < deadline && !fs::exists(out / "short_WATERMARKED.wav"))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the long file
    ::kill(pid, SIGKILL);
    // Waits for the killed process, so that its pid no longer belongs to a running program when it
    // is used below as that of a dead run.
    const Outcome killed = finish(pid, dir / "log.txt");
    // Lists files and folders directly in the output folder, hidden names included. A set is used
    // because a directory is read in no fixed order.
    auto namesInOut = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.insert(entry.path().filename().string());
        return names;
    };
    // SIGKILL cannot be caught, so no clean-up on the way out can account for the folder holding
    // just the finished output.
    EXPECT_EQ(namesInOut(), std::set<std::string> {"short_WATERMARKED.wav"}) << killed.output;

    // Where the file system has no unnamed files, a killed run leaves its private folders,
    // which say who made them; a user's files of any name, and a live run's folder, stay.
    files::ProcessIdentity killedRun = files::ProcessIdentity::current();
    // Only the pid is exchanged and the rest stays this process's own, which gives the identity of
    // a process that ran here and has ended.
    killedRun.pid = pid;
    const std::string stale = files::privateFolderName(killedRun.text());
    // Named after the test program itself, which is running, so the next run must take its owner
    // for alive.
    const std::string live = files::privateFolderName(files::ProcessIdentity::current().text());
    const std::string gone = std::to_string(pid);
    // Names that look like temporary ones, two of them with the dead run's pid in them. They do
    // not have the form of a private folder name, so they belong to the user and must stay.
    const std::set<std::string> usersFiles {"long_WATERMARKED.wav." + gone + "-1.part",
                                            ".long_WATERMARKED.wav." + gone + "-0.merging.wav", "backup.12345-1.part"};
    // Both folders get a file inside, so removing the stale one has to work on a folder that is
    // not empty.
    for (const std::string& folder : {stale, live}) {
        fs::create_directory(out / folder);
        std::ofstream(out / folder / "0.wav") << "left";
    }
    for (const std::string& name : usersFiles)
        std::ofstream(out / name) << "the user's";
    const Outcome next = cli({"-w", wm, "-o", out, "-q", dir / "short.wav"});
    EXPECT_EQ(next.status, 0) << next.output;
    std::set<std::string> expected = usersFiles;
    // The stale folder is the one name missing from this set: the next run must remove it and
    // leave all the others.
    expected.insert({"short_WATERMARKED.wav", live});
    EXPECT_EQ(namesInOut(), expected);
}

// --merge: the window's merge in both ways; intermediates never outlive the run.
TEST_F(CliFixture, MergeJoinsTheSourcesAsTheWindowDoes) {
    ASSERT_TRUE(writeTone(dir / "a.wav", 4.0));
    ASSERT_TRUE(writeTone(dir / "b.wav", 4.0));
    Outcome run = cli({"-w", wm, "--merge", "5", "--no-watermark", "-q", dir / "a.wav", dir / "b.wav"});
    EXPECT_EQ(run.status, 0) << run.output;
    // 4 + 5 + 4 + 3 = 16 s: two sources of 4 s, the gap of 5 s that --merge asks for between them,
    // and 3 s that a merged file has on top. With --merge 0 those 3 s remain, so the next run
    // gives 11.
    EXPECT_NEAR(readBack(dir / "a_MERGED.wav").seconds(), 4 + 5 + 4 + 3, 0.01);
    EXPECT_FALSE(fs::exists(dir / "a_WATERMARKED.wav"));

    run = cli({"-w", wm, "--merge", "0", "-o", dir / "out", "-f", "ogg", dir / "a.wav", dir / "b.wav"});
    EXPECT_EQ(run.status, 0) << run.output;
    // The merged file is named after the first source, and with a watermark the usual suffix
    // follows _MERGED.
    EXPECT_NE(run.output.find("into " + (dir / "out/a_MERGED_WATERMARKED.ogg").string()), std::string::npos)
        << run.output;
    EXPECT_NEAR(readBack(dir / "out/a_MERGED_WATERMARKED.ogg").seconds(), 4 + 4 + 3, 0.05);
    // One entry in the folder: the merged file itself, with no intermediate beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);

    EXPECT_EQ(cli({"-w", wm, "--merge", "21", dir / "a.wav"}).status, 2);
}

// A source the merge cannot read is named, counted and fails the run, in both ways, while
// the merged file holds the others; so does an argument passed over before the merge.
TEST_F(CliFixture, MergeNamesAndCountsWhatItLeftOut) {
    ASSERT_TRUE(writeTone(dir / "a.wav", 4.0));
    ASSERT_TRUE(writeTone(dir / "b.wav", 4.0));
    // A folder with a sound file's name, so that its name alone does not give it away.
    fs::create_directory(dir / "folder.wav");
    const std::string gone = dir / "gone.wav";
    // The two ways of merging report the same missing file in different words, so each case has
    // its own message along with its own output name.
    const struct {
        std::vector<std::string> mode;
        std::string merged;
        std::string said;
    } cases[] = {
        {{"--no-watermark"}, dir / "a_MERGED.wav", "cannot open " + gone + ": No such file or directory"},
        {{}, dir / "a_MERGED_WATERMARKED.wav", gone + ": Can't Load File! (error code 1: No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merged);
        std::vector<std::string> args {"-w", wm, "--merge", "0"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        // The missing file stands between the two good ones, so the merge has to carry on past it
        // to reach b.wav.
        args.insert(args.end(), {dir / "a.wav", gone, dir / "b.wav"});
        Outcome run = cli(args);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("merged 2 of 3 into " + c.merged), std::string::npos) << run.output;
        // 4 + 4 + 3 = 11 s, the same as for two sources: the one that could not be read adds no
        // time.
        EXPECT_NEAR(readBack(c.merged).seconds(), 4 + 4 + 3, 0.01);
        fs::remove(c.merged);
    }
    const Outcome run = cli({"-w", wm, "--merge", "0", "--no-watermark", dir / "a.wav", dir / "folder.wav"});
    EXPECT_EQ(run.status, 1) << run.output;
    // The folder is passed over before the merge begins, so it is not in the count and the line
    // says 1 of 1. The exit status of 1 is what shows that an argument was left out.
    EXPECT_NE(run.output.find("merged 1 of 1 into"), std::string::npos) << run.output;
}

}  // namespace
