// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing the command line: values into settings, errors, which files are taken.
#include "cli/options.h"
#include "settings/text_file.h"

#include "every_setting.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using cli::parseOptions;

// The arguments as one line, to say which case failed.
std::string joinedArguments(const std::vector<std::string>& args) {
    // Each argument is followed by one space, so an empty value, such as the one after -s or
    // --tag-level, shows up in a failure message only as a doubled space.
    std::string joined;
    for (const std::string& a : args)
        joined += a + " ";
    return joined;
}

// Stands in for main's arguments by putting a program name in front. It takes its own copy, so
// callers' rows stay as they were. The pointers are collected only after the insert, because
// growing the vector can move the strings and leave earlier c_str() results dangling. Unlike
// main's array, argv gets no closing null pointer, so the count is the only end mark.
cli::ParseResult parse(std::vector<std::string> args) {
    args.insert(args.begin(), "sonoglyph-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

// Mixes the spellings a value can have: a separate word (--rate 22050), joined by an equals sign
// (--mp3-bitrate=320), and one that starts with a dash (--ogg-quality -1), which must be read as a
// value and not as the next option. Several values sit on a bound, such as 0 for --at and 3600 for
// --every.
TEST(Options, ValuesBecomeTheWindowsListTexts) {
    const auto r = parse({"-w",
                          "wm.wav",
                          "--rate",
                          "22050",
                          "--mp3-bitrate=320",
                          "--ogg-quality",
                          "-1",
                          "--channels",
                          "1",
                          "--at",
                          "0",
                          "--every",
                          "3600",
                          "-f",
                          "OGG",
                          "--volume",
                          "0",
                          "-j",
                          "3",
                          "--once",
                          "--keep-length",
                          "--random-pan",
                          "-s",
                          "",
                          "a.wav"});
    // A refused line ends the test here with the parser's own message printed, since comparing the
    // settings would then say nothing useful.
    ASSERT_EQ(r.error, "");
    const engine::RenderSettings& s = r.options.settings;
    // The bare number typed is stored as the full list text, so 22050 becomes "22050 hz". The
    // finished text is not accepted as input: "44100 hz" is among the refused values below.
    EXPECT_EQ(s.sampleRateText, "22050 hz");
    EXPECT_EQ(s.mp3BitrateText, "320 kbps");
    EXPECT_EQ(s.oggQualityText, "-1 (very low quality)");
    // A position in a list, not a number of channels: --channels 1 gives index 1, while --channels
    // 2 gives index 0, as the preset test further down shows.
    EXPECT_EQ(s.channelsIndex, 1);
    EXPECT_EQ(s.insertAt, 0);
    EXPECT_EQ(s.repeatInterval, 3600);
    EXPECT_EQ(s.outputFormat, engine::OutputFormat::ogg);
    EXPECT_EQ(s.volume, 0);
    // --once clears the repeat flag but leaves the interval alone, so 3600 is still stored above.
    EXPECT_FALSE(s.repeat);
    EXPECT_TRUE(s.keepLength && s.randomPan);
    // An empty suffix that was given must stay empty and not fall back to the default
    // "_WATERMARKED" checked below.
    EXPECT_EQ(s.suffix, "");
    // No -o was given, so outputs go beside their sources.
    EXPECT_TRUE(s.sameDirectory);
    EXPECT_EQ(r.options.jobs, 3);

    // The same fields with nothing given but a file, to show that the values above came from the
    // arguments and not from defaults.
    const auto defaults = parse({"a.wav"});
    const engine::RenderSettings& d = defaults.options.settings;
    EXPECT_EQ(d.suffix, "_WATERMARKED");
    EXPECT_EQ(d.insertAt, 1);
    EXPECT_EQ(d.repeatInterval, 3);
    EXPECT_EQ(d.oggQualityText, "3 (default quality)");
    // Only a lower bound is checked, so the test does not tie the default job count to one number.
    EXPECT_GE(defaults.options.jobs, 1);
}

// Many rows lie just past a bound that another test accepts: 3601 beside 3600 for --every, -61
// beside -60 for --limit, 10001 beside 10000 for --fade, 60.5 beside 60 for --duck. When a range
// changes, both sides have to move. Rows such as --duck 6 --duck-attack 10001 include the option
// the refinement needs, so the bad number is what is put to the test and not the missing partner.
TEST(Options, BadValuesAreSettingsErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>> {
             {"--every", "0"},
             {"--every", "3601"},
             {"--volume", "501"},
             {"--pan", "11"},
             {"--rate", "12345"},
             {"--rate", "44100 hz"},
             {"--format", "flac"},
             {"--mp3-bitrate", "100"},
             {"--ogg-quality", "1"},
             {"--channels", "3"},
             {"--at", "soon"},
             {"--jobs", "0"},
             {"--bogus"},
             {"-w"},
             {"--once=yes"},
             {"--merge", "21"},
             {"--merge", "-1"},
             {"--preset", "a.wp"},
             {"--folder-per-file"},
             {"--limit=0"},
             {"--limit=0.5"},
             {"--limit", "0.5"},
             {"--limit=-0"},
             {"--limit=-61"},
             {"--limit=loud"},
             {"--limit=nan"},
             {"--limit=-inf"},
             {"--limit=-1e1"},
             {"--limit=--1"},
             {"--tag-level"},
             {"--tag-level", "20.5"},
             {"--tag-level", "-61"},
             {"--tag-level", "nan"},
             {"--tag-level", "inf"},
             {"--tag-level", "-16dB"},
             {"--tag-level", "1.2.3"},
             {"--tag-level", ""},
             {"--watermark-gain", "nan"},
             {"--watermark-gain", "21"},
             {"-w", "a.wav", "--watermark-gain", "0", "--watermark-gain", "1"},
             {"--rotate", "sometimes"},
             {"--fade", "-1"},
             {"--fade", "10001"},
             {"--fade", "1.5"},
             {"--duck", "0"},
             {"--duck", "60.5"},
             {"--duck", "-6"},
             {"--duck", "nan"},
             {"--duck"},
             {"--duck", "6", "--duck-attack", "10001"},
             {"--duck", "6", "--duck-release", "-5"},
             {"--duck-attack", "20"},
             {"--duck-release", "20"},
             {"--per-copy"},
             {"--tag-level", "-16", "--per-copy", "--per-copy-range", "41"},
             {"--tag-level", "-16", "--per-copy", "--per-copy-range", "-1"},
             {"--tag-level", "-16", "--per-copy", "--per-copy-range", "inf"},
             {"--tag-level", "-16", "--per-copy-range", "3"},
             {"--every", "5-4"},
             {"--every", "0-4"},
             {"--every", "3-3601"},
             {"--every", "3-"},
             {"--every", "-3"},
             {"--every", "3-4-5"},
             {"--every-bars", "0"},
             {"--every-bars", "1025"},
             {"--every-bars", "8-4"},
             {"--every-bars", "eight"},
             {"--from-bar", "0"},
             {"--from-bar", "100001"},
             {"--bpm", "19.9"},
             {"--bpm", "400.5"},
             {"--bpm", "nan"},
             {"--bpm", "fast"},
             {"--bpm", ""},
             {"--jitter", "-1"},
             {"--jitter", "3601"},
             {"--end-tag=yes"},
             // A range in seconds says nothing on the beat.
             {"--every-bars", "4", "--every", "3-9"},
         }) {
        const std::string joined = joinedArguments(args);
        // Only the presence of an error is checked, not its wording. EXPECT lets the remaining
        // rows run after one fails, and the joined arguments tell which row it was.
        EXPECT_NE(parse(args).error, "") << joined;
    }
}

// Covers three settings that can be given or left out independently. Each row states all three
// expected results, so an option that disturbs its neighbour is noticed too.
TEST(Options, TagsLevelAndLimitTakeTheirValues) {
    struct Case {
        // Holds the options alone; the loop adds the source file.
        std::vector<std::string> args;
        bool tags;
        // Empty means no ceiling was asked for, which differs from a bare --limit: that one gives
        // -1.0.
        std::optional<double> limit;
        std::optional<double> tagLevel;
    };
    for (const Case& c : std::vector<Case> {
             {{}, true, std::nullopt, std::nullopt},
             {{"--no-tags"}, false, std::nullopt, std::nullopt},
             // Without a value the default ceiling; a file name after it is a file, not a value.
             {{"--limit"}, true, -1.0, std::nullopt},
             {{"--limit=-0.5"}, true, -0.5, std::nullopt},
             {{"--limit", "-2"}, true, -2.0, std::nullopt},
             {{"--limit=-60"}, true, -60.0, std::nullopt},
             {{"--limit=-.25"}, true, -0.25, std::nullopt},
             {{"--tag-level", "-16"}, true, std::nullopt, -16.0},
             {{"--tag-level=+3.5"}, true, std::nullopt, 3.5},
             {{"--tag-level", "20"}, true, std::nullopt, 20.0},
             {{"--tag-level=-60", "--limit", "--no-tags"}, false, -1.0, -60.0},
         }) {
        std::vector<std::string> args = c.args;
        // The file has to come last. For the row with a bare --limit the line becomes "--limit
        // a.wav", which shows that the next word is left as a file, whereas in "--limit -2" the
        // next word is taken as the value.
        args.push_back("a.wav");
        const std::string joined = joinedArguments(args);
        const auto r = parse(args);
        ASSERT_EQ(r.error, "") << joined;
        const engine::RenderSettings& s = r.options.settings;
        EXPECT_EQ(s.copyTags, c.tags) << joined;
        // Compares optionals, so an empty one equals only another empty one. Exact comparison
        // works because values such as -0.5 and -0.25 have exact binary forms.
        EXPECT_EQ(s.limitCeiling, c.limit) << joined;
        EXPECT_EQ(s.tagLevel, c.tagLevel) << joined;
        // Must stop the test on failure, since the next line reads files[0]. A count of one also
        // proves that no option value was mistaken for a file.
        ASSERT_EQ(r.options.files.size(), 1u) << joined;
        // Names are made absolute, so the front part depends on where the test runs and only the
        // end is compared.
        EXPECT_TRUE(r.options.files[0].ends_with("/a.wav")) << joined;
    }
}

// The first line takes the upper bounds of --fade, --duck and --duck-release together with the
// lowest --duck-attack and --per-copy-range. The second goes to the low side: --fade accepts 0,
// but --duck does not, so 0.5 is used there.
TEST(Options, FadesDuckingAndLevelPerCopyTakeTheirValues) {
    const auto r = parse({"--fade", "10000", "--duck", "60", "--duck-attack", "0", "--duck-release", "10000",
                          "--tag-level", "-16", "--per-copy", "--per-copy-range", "0", "a.wav"});
    ASSERT_EQ(r.error, "");
    const engine::RenderSettings& s = r.options.settings;
    EXPECT_EQ(s.fadeMs, 10000);
    EXPECT_EQ(s.duckDb, 60.0);
    EXPECT_EQ(s.duckAttackMs, 0);
    EXPECT_EQ(s.duckReleaseMs, 10000);
    EXPECT_TRUE(s.tagLevelPerCopy);
    // A range of 0 is a valid value and must be kept as given, not treated as if the option were
    // absent.
    EXPECT_EQ(s.perCopyRangeDb, 0.0);

    const auto low = parse({"--duck=0.5", "--fade", "0", "--tag-level", "-16", "--per-copy", "a.wav"});
    ASSERT_EQ(low.error, "");
    EXPECT_EQ(low.options.settings.duckDb, 0.5);
    // The expected number comes from a fresh RenderSettings, so changing the default there needs
    // no change here.
    EXPECT_EQ(low.options.settings.perCopyRangeDb, engine::RenderSettings {}.perCopyRangeDb);

    // Without them, none of it, and the refinements say what they need.
    const engine::RenderSettings d = parse({"a.wav"}).options.settings;
    EXPECT_EQ(d.fadeMs, 0);
    // Ducking has no "off" number. Since 0 is refused as a value, an empty optional is what says
    // that it was not asked for.
    EXPECT_FALSE(d.duckDb.has_value());
    EXPECT_FALSE(d.tagLevelPerCopy);
    // The whole message is compared, unlike in the table of bad values, because it has to name
    // both the option given and the one it depends on. Rewording either message means changing
    // these lines.
    EXPECT_EQ(parse({"--per-copy", "a.wav"}).error, "--per-copy needs --tag-level");
    EXPECT_EQ(parse({"--duck-release", "9", "a.wav"}).error, "--duck-release needs --duck");
}

// Every row lists all the placement fields, so it also shows what an option leaves untouched. For
// example, --every-bars 4 sets onBeat and everyBars but keeps the interval in seconds at its
// default of 3.
TEST(Options, PlacementOnTheBeatAndVariedTakesItsValues) {
    struct Case {
        std::vector<std::string> args;
        // Set by --every-bars alone. The last row gives --from-bar and --bpm without it, and the
        // values are stored while onBeat stays false.
        bool onBeat;
        // The row values follow this order, and with nothing given they are 3, 8, 0, 1 and 0. An
        // intervalMax of 0 means a fixed gap; the range "5-5" still stores 5 there, so it remains
        // distinguishable from a plain 5.
        int interval, everyBars, intervalMax, fromBar, jitter;
        // Empty stands for a tempo that was not typed. "--bpm 120 --bpm auto" ends up empty, so
        // the later word wins and auto takes back the earlier number.
        std::optional<double> bpm;
        bool endTag;
    };
    for (const Case& c : std::vector<Case> {
             {{}, false, 3, 8, 0, 1, 0, std::nullopt, false},
             {{"--every", "5-9"}, false, 5, 8, 9, 1, 0, std::nullopt, false},
             {{"--every", "5-5", "--jitter", "3600"}, false, 5, 8, 5, 1, 3600, std::nullopt, false},
             {{"--every-bars", "4"}, true, 3, 4, 0, 1, 0, std::nullopt, false},
             {{"--every-bars", "4-16", "--from-bar", "9", "--bpm", "87.5"}, true, 3, 4, 16, 9, 0, 87.5, false},
             {{"--every-bars=1024", "--bpm", "120", "--bpm", "auto", "--end-tag"},
              true,
              3,
              1024,
              0,
              1,
              0,
              std::nullopt,
              true},
             // A fixed interval in seconds beside bars is the fall-back for a source without a tempo.
             {{"--every-bars", "2-3", "--every", "7", "--jitter", "2"}, true, 7, 2, 3, 1, 2, std::nullopt, false},
             {{"--from-bar", "100000", "--bpm", "20"}, false, 3, 8, 0, 100000, 0, 20.0, false},
         }) {
        std::vector<std::string> args = c.args;
        args.push_back("a.wav");
        const std::string joined = joinedArguments(args);
        const auto r = parse(args);
        ASSERT_EQ(r.error, "") << joined;
        const engine::RenderSettings& s = r.options.settings;
        EXPECT_EQ(s.onBeat, c.onBeat) << joined;
        EXPECT_EQ(s.repeatInterval, c.interval) << joined;
        EXPECT_EQ(s.everyBars, c.everyBars) << joined;
        // One field holds the upper end for both units: "--every 5-9" puts 9 here and
        // "--every-bars 4-16" puts 16. That leaves no room for a range in seconds next to bars,
        // which is why the bad values include that combination.
        EXPECT_EQ(s.repeatIntervalMax, c.intervalMax) << joined;
        EXPECT_EQ(s.fromBar, c.fromBar) << joined;
        EXPECT_EQ(s.jitter, c.jitter) << joined;
        EXPECT_EQ(s.bpm, c.bpm) << joined;
        EXPECT_EQ(s.endTag, c.endTag) << joined;
    }
}

// File types are judged by the ending in any letter case. Apart from folder.wav nothing is created
// on disk, so the names are accepted here without a file behind them.
TEST(Options, TakesTheWindowsFileTypesAndSaysWhatItSkipped) {
    testing_support::TempDir dir;
    // A folder with an audio ending, so that the ending alone would let it through and only a look
    // at the disk can tell.
    std::filesystem::create_directories(dir.path() / "folder.wav");
    const auto r = parse({dir / "a.WAV", dir / "b.Aif", dir / "c.aiff", dir / "d.mp3", dir / "e.OGG", dir / "f.flac",
                          dir / "notes.txt", dir / "folder.wav", dir / "a.WAV", "--", "-g.wav"});
    ASSERT_EQ(r.error, "");
    // Five names with known endings plus -g.wav, which counts as a file because it follows the
    // "--" that ends the options.
    ASSERT_EQ(r.options.files.size(), 6u);
    EXPECT_EQ(r.options.files[0], (dir / "a.WAV").string());
    EXPECT_TRUE(r.options.files[5].ends_with("/-g.wav"));  // relative names become absolute
    // Skipped entries keep the order of the arguments: f.flac, notes.txt, folder.wav, then the
    // second a.WAV. The indexes below rely on that. Skipping is not an error, so r.error stayed
    // empty above.
    ASSERT_EQ(r.options.skipped.size(), 4u);
    EXPECT_NE(r.options.skipped[0].find("f.flac: not a"), std::string::npos);
    EXPECT_NE(r.options.skipped[2].find("folder.wav: is a folder"), std::string::npos);
    EXPECT_NE(r.options.skipped[3].find("listed twice"), std::string::npos);
}

// A preset as the window writes it, with the keys in the files' own spelling.
std::string writePreset(const testing_support::TempDir& dir, const std::vector<std::string>& keys) {
    // The section line comes first, so callers pass only the keys.
    std::vector<std::string> lines {"[Form1]"};
    lines.insert(lines.end(), keys.begin(), keys.end());
    const std::string path = dir / "p.wp";
    // Binary mode writes the encoded bytes unchanged. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before the path is handed to the parser. The name
    // is fixed, so a second call with the same folder replaces the earlier preset.
    std::ofstream(path, std::ios::binary) << settings::encodeLines(lines);
    return path;
}

// The keys are deliberately spelled in mixed letter case, and none may be lost because of it.
// Numbers in the preset are mostly list positions, which must come out as the texts or enum values
// that the settings hold.
TEST(Options, APresetGivesEveryStoredSettingAndOptionsOverrideIt) {
    testing_support::TempDir dir;
    const std::string preset = writePreset(dir,
                                           {
                                               "Combobox4.Text=/tags/tag.wav",
                                               "ComboBox5.Text=/out",
                                               "Edit3.Text=_RADIO",
                                               "spinedit1.value=-4",
                                               "spinedit2.value=30",
                                               "trackbar1.position=250",
                                               "trackbar2.position=-3",
                                               "checkbox2.checked=False",
                                               "checkbox4.checked=True",
                                               "checkbox8.checked=False",
                                               "combobox1.itemindex=1",
                                               "combobox2.itemindex=3",
                                               "combobox3.itemindex=0",
                                               "combobox6.itemindex=9",
                                               "radiogroup1.itemindex=2",
                                               "CheckBox3.Checked=true",
                                               "CheckBox5.Checked=true",
                                           });
    const auto r = parse({"--preset", preset, "a.wav"});
    ASSERT_EQ(r.error, "");
    // No notes means that no key was passed over, which a wrong value below would not make clear
    // by itself.
    EXPECT_TRUE(r.options.presetNotes.empty());
    const engine::RenderSettings& s = r.options.settings;
    EXPECT_EQ(s.watermarkFile, "/tags/tag.wav");  // no -w needed
    EXPECT_FALSE(s.sameDirectory);
    EXPECT_EQ(s.outputDirectory, "/out");
    EXPECT_TRUE(s.folderPerFile);
    EXPECT_EQ(s.suffix, "_RADIO");
    // The stored -4 becomes 0, and without a note, so a negative start is brought up to the lowest
    // allowed value rather than refused.
    EXPECT_EQ(s.insertAt, 0);
    EXPECT_EQ(s.repeatInterval, 30);
    EXPECT_FALSE(s.repeat);
    EXPECT_TRUE(s.insertWatermark);
    EXPECT_EQ(s.volume, 250);
    EXPECT_EQ(s.pan, -3);
    EXPECT_TRUE(s.randomPan && s.keepLength);
    EXPECT_EQ(s.channelsIndex, 1);
    // The preset stores a position, here 3 in combobox2, and the settings hold the text found at
    // that position.
    EXPECT_EQ(s.sampleRateText, "22050 hz");
    EXPECT_EQ(s.oggQualityText, "-1 (very low quality)");
    EXPECT_EQ(s.mp3BitrateText, "32 kbps");
    EXPECT_EQ(s.outputFormat, engine::OutputFormat::ogg);

    // --every stands before --preset and the other options after it. Both must win over the
    // preset, so the order on the line does not decide which value counts.
    const auto o = parse({"--every", "5", "--preset=" + preset, "-w", "/w.wav", "-o", "/else", "-f", "wav", "--rate",
                          "48000", "--channels", "2", "-s", "_X", "a.wav"});
    ASSERT_EQ(o.error, "");
    const engine::RenderSettings& over = o.options.settings;
    EXPECT_EQ(over.repeatInterval, 5);
    EXPECT_EQ(over.watermarkFile, "/w.wav");
    EXPECT_EQ(over.outputDirectory, "/else");
    EXPECT_EQ(over.outputFormat, engine::OutputFormat::wav);
    EXPECT_EQ(over.sampleRateText, "48000 hz");
    // The preset has index 1 here, and --channels 2 must bring it back to 0.
    EXPECT_EQ(over.channelsIndex, 0);
    EXPECT_EQ(over.suffix, "_X");
    EXPECT_EQ(over.volume, 250);  // not given here: the preset's
}

// What --preset hands the run: every setting a preset holds, the window's and the command
// line's own, none dropped on the way.
TEST(Options, APresetWithEverySettingReachesTheRunWhole) {
    // The preset lines and the expected settings are built from the same rows, so a setting added
    // to that table is covered here without editing this test.
    testing_support::TempDir dir;
    std::vector<enginetest::SettingChange> rows = enginetest::settingChanges("/tags/tag.wav", "/out");
    std::vector<std::string> lines = enginetest::presetLines(rows);
    // The first line of presetLines is left out because writePreset supplies its own section line.
    const auto r = parse({"--preset", writePreset(dir, {lines.begin() + 1, lines.end()}), "a.wav"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.presetNotes.empty());
    engine::RenderSettings expected = enginetest::changedSettings(rows);
    // A folder per source counts only where the window offers it: merging withdraws it.
    expected.folderPerFile = false;
    // Compares the whole structure at once, so a setting that is lost or altered on the way fails
    // even though no line here names it.
    EXPECT_EQ(r.options.settings, expected);

    // Without the merge it comes through.
    std::erase_if(rows, [](const enginetest::SettingChange& c) { return c.key == "CheckBox1.Checked"; });
    lines = enginetest::presetLines(rows);
    // Overwrites the same p.wp; the first result was already parsed and is not affected.
    const auto unmerged = parse({"--preset", writePreset(dir, {lines.begin() + 1, lines.end()}), "a.wav"});
    ASSERT_EQ(unmerged.error, "");
    // With the merge row gone, the expected settings are used as the table gives them, with no
    // adjustment to folderPerFile.
    EXPECT_EQ(unmerged.options.settings, enginetest::changedSettings(rows));
}

TEST(Options, APresetCarriesTheCommandLinesOwnKeys) {
    testing_support::TempDir dir;
    // Mixes these keys with one of the window's, and "CommandLine" with "commandline", to show
    // that they are read side by side in either spelling.
    const std::string preset = writePreset(
        dir,
        {"CommandLine.Tags=False", "commandline.limit=-2.5", "CommandLine.TagLevel=-18", "trackbar1.position=200"});
    const auto r = parse({"--preset", preset, "a.wav"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.presetNotes.empty());
    const engine::RenderSettings& s = r.options.settings;
    EXPECT_FALSE(s.copyTags);
    EXPECT_EQ(s.limitCeiling, -2.5);
    EXPECT_EQ(s.tagLevel, -18.0);
    EXPECT_EQ(s.volume, 200);

    // Options beat these keys just as they beat the window's.
    const auto over = parse({"--preset", preset, "--limit=-1.5", "--tag-level", "-10", "a.wav"});
    ASSERT_EQ(over.error, "");
    EXPECT_EQ(over.options.settings.limitCeiling, -1.5);
    EXPECT_EQ(over.options.settings.tagLevel, -10.0);

    // Values the options would refuse are passed over and said, as any other key's.
    const std::string bad = writePreset(
        dir, {"CommandLine.Tags=no", "CommandLine.Limit=0", "CommandLine.TagLevel=nan", "CommandLine.Ceiling=-1"});
    const auto b = parse({"--preset", bad, "a.wav"});
    // Bad values in a preset do not stop the run, although the same limit or level typed as an
    // option would.
    ASSERT_EQ(b.error, "");
    const engine::RenderSettings& d = b.options.settings;
    // "no" is not a value the key accepts, so the default of true remains.
    EXPECT_TRUE(d.copyTags);
    EXPECT_FALSE(d.limitCeiling.has_value());
    EXPECT_FALSE(d.tagLevel.has_value());
    // One note per line of the preset: three unusable values and one unknown key,
    // CommandLine.Ceiling.
    EXPECT_EQ(b.options.presetNotes.size(), 4u);
}

// -w given again adds watermark files that take turns, each gain going to its file; given
// files replace a preset's list, given gains alone change the preset's files' gains.
TEST(Options, SeveralWatermarkFilesTakeTheirGainsAndTurns) {
    // Gains are paired with files by position, not by where they stand on the line: -3 goes to
    // a.wav, 1.5 to b.wav, and c.wav, left without one, gets 0.
    const auto r = parse({"-w", "a.wav", "-w", "b.wav", "--watermark", "c.wav", "--watermark-gain", "-3",
                          "--watermark-gain=1.5", "--rotate", "random", "s.wav"});
    ASSERT_EQ(r.error, "");
    const engine::RenderSettings& s = r.options.settings;
    // The first file and its gain have fields of their own; only the second and later ones go into
    // moreWatermarks.
    EXPECT_EQ(s.watermarkFile, "a.wav");
    EXPECT_EQ(s.watermarkGainDb, -3);
    EXPECT_EQ(s.moreWatermarks, (std::vector<engine::ExtraWatermark> {{"b.wav", 1.5}, {"c.wav", 0}}));
    EXPECT_EQ(s.rotation, engine::TagRotation::random);
    EXPECT_EQ(parse({"-w", "a.wav", "s.wav"}).options.settings.rotation, engine::TagRotation::inTurn);

    testing_support::TempDir dir;
    const std::string preset = writePreset(
        dir, {"Combobox4.Text=p.wav", "Watermarks.File2=q.wav", "Watermarks.Gain2=-6", "Watermarks.File3=r.wav"});
    // A single gain without -w reaches just the first file of the preset, so p.wav changes to 2
    // while q.wav keeps -6 and r.wav keeps 0.
    const auto kept = parse({"--preset", preset, "--watermark-gain", "2", "s.wav"});
    ASSERT_EQ(kept.error, "");
    EXPECT_EQ(kept.options.settings.watermarkGainDb, 2);
    EXPECT_EQ(kept.options.settings.moreWatermarks,
              (std::vector<engine::ExtraWatermark> {{"q.wav", -6}, {"r.wav", 0}}));
    // One -w is enough to drop the preset's entire list, not only its first file.
    const auto replaced = parse({"--preset", preset, "-w", "x.wav", "s.wav"});
    ASSERT_EQ(replaced.error, "");
    EXPECT_EQ(replaced.options.settings.watermarkFile, "x.wav");
    EXPECT_TRUE(replaced.options.settings.moreWatermarks.empty());

    std::vector<std::string> many;
    // The loop includes the limit itself, so it adds one file too many: w0.wav to w16.wav are 17
    // files against a limit of 16.
    for (int i = 0; i <= engine::maxWatermarkFiles; ++i)
        many.insert(many.end(), {"-w", "w" + std::to_string(i) + ".wav"});
    many.push_back("s.wav");
    // The number is written out in this text, so changing maxWatermarkFiles means changing it here
    // as well.
    EXPECT_EQ(parse(many).error, "-w: at most 16 watermark files");
}

TEST(Options, AMissingPresetIsASettingsErrorAndADamagedOneSaysWhatItSkipped) {
    testing_support::TempDir dir;
    EXPECT_NE(parse({"--preset", dir / "none.wp", "a.wav"}).error.find("cannot read preset"), std::string::npos);
    // A folder given as the preset must be an error too.
    EXPECT_NE(parse({"--preset", dir.path(), "a.wav"}).error, "");
    // Here --preset is the last word and has no value to take.
    EXPECT_NE(parse({"a.wav", "--preset"}).error, "");

    // Two good keys surround three that cannot be used: a position beyond the list, an unknown
    // key, and a checkbox value that is neither True nor False.
    const std::string preset = writePreset(dir,
                                           {"spinedit2.value=9", "combobox2.itemindex=99", "Label3.Caption=x",
                                            "checkbox7.checked=1", "CheckBox1.Checked=True"});
    // Appends raw bytes to the preset just written. The length of 10 must be given, because the
    // first byte is zero and a string built from the bare literal would end there and be empty.
    std::ofstream(preset, std::ios::binary | std::ios::app) << std::string("\x00\xD8garbage\xFF", 10);
    const auto r = parse({"--preset", preset, "a.wav"});
    ASSERT_EQ(r.error, "");
    // The good key still counts in spite of the damage around it.
    EXPECT_EQ(r.options.settings.repeatInterval, 9);
    // Position 99 does not exist, so the rate stays at its default.
    EXPECT_EQ(r.options.settings.sampleRateText, "44100 hz");
    EXPECT_TRUE(r.options.settings.merge);  // the preset's merge is the command line's --merge
    // The notes are joined and searched instead of counted, so the test does not depend on how
    // many notes the appended bytes produce.
    std::string said;
    for (const std::string& line : r.options.presetNotes)
        said += line + "\n";
    for (const char* key : {"combobox2.itemindex", "Label3.Caption", "checkbox7.checked"})
        EXPECT_NE(said.find("preset " + preset + ": " + key), std::string::npos) << said;
}

}  // namespace
