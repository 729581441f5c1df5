// Parsing the command line: values into settings, errors, which files are taken.
#include "cli/options.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using cli::parseOptions;

cli::ParseResult parse(std::vector<std::string> args) {
    args.insert(args.begin(), "sonoglyph-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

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
                          "-5",
                          "--every",
                          "3600",
                          "-f",
                          "OGG",
                          "--volume",
                          "0",
                          "--pan",
                          "-10",
                          "-j",
                          "3",
                          "--once",
                          "--no-watermark",
                          "--keep-length",
                          "--random-pan",
                          "-s",
                          "",
                          "a.wav"});
    ASSERT_EQ(r.error, "");
    const cli::OptionSettings s(r.options);
    EXPECT_EQ(s.sampleRateText(), "22050 hz");
    EXPECT_EQ(s.mp3BitrateText(), "320 kbps");
    EXPECT_EQ(s.oggQualityText(), "-1 (very low quality)");
    EXPECT_EQ(s.channelsIndex(), 1);
    EXPECT_EQ(s.insertAt(), 0);
    EXPECT_EQ(s.repeatInterval(), 3600);
    EXPECT_EQ(s.outputFormat(), engine::OutputFormat::ogg);
    EXPECT_EQ(s.volume(), 0);
    EXPECT_EQ(s.pan(), -10);
    EXPECT_FALSE(s.repeat());
    EXPECT_FALSE(s.insertWatermark());
    EXPECT_TRUE(s.keepLength() && s.randomPan());
    EXPECT_EQ(s.suffix(), "");
    EXPECT_TRUE(s.sameDirectory());
    EXPECT_EQ(r.options.jobs, 3);

    const auto defaults = parse({"a.wav"});
    const cli::OptionSettings d(defaults.options);
    EXPECT_EQ(d.suffix(), "_WATERMARKED");
    EXPECT_EQ(d.insertAt(), 1);
    EXPECT_EQ(d.repeatInterval(), 3);
    EXPECT_EQ(d.oggQualityText(), "3 (default quality)");
    EXPECT_GE(defaults.options.jobs, 1);
}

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
             {"--merge", "2"},
             {"--preset", "a.wp"},
             {"--folder-per-file"},
         }) {
        std::string joined;
        for (const std::string& a : args)
            joined += a + " ";
        EXPECT_NE(parse(args).error, "") << joined;
    }
}

TEST(Options, TakesTheWindowsFileTypesAndSaysWhatItSkipped) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder.wav");
    const auto r = parse({dir / "a.WAV", dir / "b.Aif", dir / "c.aiff", dir / "d.mp3", dir / "e.OGG", dir / "f.flac",
                          dir / "notes.txt", dir / "folder.wav", dir / "a.WAV", "--", "-g.wav"});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.options.files.size(), 6u);
    EXPECT_EQ(r.options.files[0], (dir / "a.WAV").string());
    EXPECT_TRUE(r.options.files[5].ends_with("/-g.wav"));  // relative names become absolute
    ASSERT_EQ(r.options.skipped.size(), 4u);
    EXPECT_NE(r.options.skipped[0].find("f.flac: not a"), std::string::npos);
    EXPECT_NE(r.options.skipped[2].find("folder.wav: is a folder"), std::string::npos);
    EXPECT_NE(r.options.skipped[3].find("listed twice"), std::string::npos);
}

}  // namespace
