// SPDX-License-Identifier: GPL-3.0-or-later
// The single-file render: every format and rate, cancel, bad sources and outputs.
#include "file_render_fixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <set>
#include <unistd.h>

namespace {

using namespace engine;
using testing_support::readBack;
using testing_support::readBytes;
using testing_support::writeBytes;
using testing_support::writeTone;
namespace fs = std::filesystem;

// Writes `seconds` of a 44100 Hz stereo tone as MP3 whose Xing/Info frame claims
// `factor` times the MPEG frames it holds.
void writeLyingMp3(const fs::path& path, double seconds, std::uint32_t factor) {
    ASSERT_TRUE(writeTone(path, seconds, 44100, 2, 440, 0.3, testing_support::Format::mp3));
    auto bytes = readBytes(path);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t tag = text.find("Info");
    if (tag == std::string::npos) tag = text.find("Xing");
    ASSERT_NE(tag, std::string::npos);
    // Flags, then the frame count when flag bit 0 is set, both big-endian.
    ASSERT_TRUE(std::to_integer<int>(bytes.at(tag + 7)) & 1);
    std::uint32_t frames = 0;
    for (int i = 0; i < 4; ++i)
        frames = frames << 8 | std::to_integer<std::uint32_t>(bytes.at(tag + 8 + i));
    frames *= factor;
    for (int i = 0; i < 4; ++i)
        bytes.at(tag + 8 + i) = static_cast<std::byte>(frames >> (24 - 8 * i));
    writeBytes(path, bytes);
}

struct RenderFixture : enginetest::FileRenderFixture {
    RenderFixture() : FileRenderFixture(3) { }
    std::string source;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadWatermark(1.0, 22050, 1));
        source = dir / "song.wav";
        ASSERT_TRUE(writeTone(source, 4.5, 44100, 2, 300, 0.2));
    }
    void derive() {
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
    }
    static std::set<std::string> namesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// The listed bit rate and quality reach the encoder: an MP3 at 320 kbps is ten times the
// size of one at 32 kbps, and Ogg quality 10 takes more room than quality -1.
TEST_F(RenderFixture, BitRateAndQualityReachTheEncoder) {
    const auto sizeOf = [&](OutputFormat format, const std::string& bitrate, const std::string& quality) {
        settings.outputFormat = format;
        settings.mp3BitrateText = bitrate;
        settings.oggQualityText = quality;
        fileRender.setSettings(settings);
        derive();
        fileRender.context().beginRun();
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        const std::string output = dir / ("song_WATERMARKED." + extensionOf(format));
        const double size = static_cast<double>(fs::file_size(output));
        fs::remove(output);
        return size;
    };
    const std::string defaultQuality = settings.oggQualityText;
    const double mp3Ratio
        = sizeOf(OutputFormat::mp3, "320 kbps", defaultQuality) / sizeOf(OutputFormat::mp3, "32 kbps", defaultQuality);
    EXPECT_GT(mp3Ratio, 9.0);
    EXPECT_LT(mp3Ratio, 11.0);
    const double oggRatio = sizeOf(OutputFormat::ogg, "128 kbps", "10 (very high quality)")
        / sizeOf(OutputFormat::ogg, "128 kbps", "-1 (very low quality)");
    EXPECT_GT(oggRatio, 2.0) << oggRatio;
}

TEST_F(RenderFixture, EveryFormatAndRateReadsBackRight) {
    struct Case {
        OutputFormat format;
        const char* rate;
        int channelsIndex;
        const char* ext;
        int major;
    };
    std::vector<Case> cases = {
        {OutputFormat::mp3, "44100 hz", 0, "mp3", SF_FORMAT_MPEG},
        {OutputFormat::mp3, "8000 hz", 1, "mp3", SF_FORMAT_MPEG},
        {OutputFormat::ogg, "48000 hz", 0, "ogg", SF_FORMAT_OGG},
        {OutputFormat::ogg, "11025 hz", 1, "ogg", SF_FORMAT_OGG},
        {OutputFormat::aiff, "32000 hz", 0, "aiff", SF_FORMAT_AIFF},
    };
    for (const char* rate : {"48000 hz", "44100 hz", "32000 hz", "22050 hz", "16000 hz", "11025 hz", "8000 hz"})
        cases.push_back({OutputFormat::wav, rate, cases.size() % 2 == 0 ? 0 : 1, "wav", SF_FORMAT_WAV});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + c.rate + (c.channelsIndex ? " mono" : " stereo"));
        settings.outputFormat = c.format;
        settings.sampleRateText = c.rate;
        settings.channelsIndex = c.channelsIndex;
        fileRender.setSettings(settings);
        derive();
        ASSERT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        const std::string out = dir / ("song_WATERMARKED." + std::string(c.ext));
        EXPECT_EQ(fileRender.context().createdFiles().back(), out);
        EXPECT_EQ(feedback.destinations.back(), out);
        const auto back = readBack(out);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.major, c.major);
        EXPECT_EQ(back.rate, std::atoi(c.rate));
        EXPECT_EQ(back.channels, c.channelsIndex ? 1 : 2);
        // Copies at 1 and 4 s; the one at 4 s runs one watermark past the 4.5 s source.
        const double tolerance = c.format == OutputFormat::wav || c.format == OutputFormat::aiff ? 1e-9 : 0.1;
        EXPECT_NEAR(back.seconds(), 5.0, tolerance);
        EXPECT_GT(back.peak, 0.4);
    }
    EXPECT_EQ(fileRender.encoder().mp3Options(), "-b 128");
    EXPECT_EQ(fileRender.encoder().oggOptions(), "-q 3");
    // Nothing temporary is left beside the outputs.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

TEST_F(RenderFixture, ProgressRunsFromZeroPastOneHundredWithTheTail) {
    derive();
    ASSERT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
    ASSERT_GE(feedback.progress.size(), 3u);
    EXPECT_EQ(feedback.progress.front(), 0);
    EXPECT_TRUE(std::is_sorted(feedback.progress.begin(), feedback.progress.end()));
    EXPECT_EQ(feedback.progress.back(), 111);  // 5 s of output over a 4.5 s source
}

TEST_F(RenderFixture, CancelLeavesNoFileAndKeepsTheEarlierOutput) {
    derive();
    const std::string out = dir / "song_WATERMARKED.wav";
    std::ofstream(out) << "earlier output";
    for (const TemporaryKind kind : {TemporaryKind::unnamed, TemporaryKind::named}) {
        fileRender.encoder().setTemporaryKind(kind);
        fileRender.context().beginRun();
        feedback.blocks = 0;
        feedback.onBlock = [&] {
            if (feedback.blocks == 5) fileRender.context().setCancelled(true);
        };
        ASSERT_EQ(fileRender.renderFile(source), RenderOutcome::cancelled);
        EXPECT_TRUE(fileRender.context().createdFiles().empty());
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"song.wav", "song_WATERMARKED.wav", "wm.wav"}));
        std::ifstream in(out);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "earlier output");
    }
}

// Links planted where a temporary might be made (the predictable names of earlier versions)
// are never followed: what they point at stays as it was, with or without unnamed files.
TEST_F(RenderFixture, LinksAtTemporaryNamesAreNotFollowed) {
    derive();
    const std::string victim = dir / "victim.txt";
    std::ofstream(victim) << "precious";
    const std::string out = dir / "song_WATERMARKED.wav";
    for (int n = 0; n < 16; ++n)
        fs::create_symlink(victim, out + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".part");
    for (const TemporaryKind kind : {TemporaryKind::unnamed, TemporaryKind::named}) {
        fileRender.encoder().setTemporaryKind(kind);
        ASSERT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        EXPECT_NEAR(readBack(out).seconds(), 5.0, 1e-9);
        std::ifstream in(victim);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "precious");
        EXPECT_EQ(fs::file_size(victim), 8u);
        EXPECT_EQ(namesIn(dir.path()).size(), 2u + 1u + 1u + 16u);  // sources, victim, output, links
    }
}

// A header that claims far more than the data holds (an MP3's Info frame, a FLAC named
// .wav) renders what the data holds: no silence, no copies past its real end.
TEST_F(RenderFixture, LyingHeadersRenderOnlyTheRealAudio) {
    derive();
    ASSERT_NO_FATAL_FAILURE(writeLyingMp3(dir / "info.mp3", 2.5, 60));
    testing_support::writeLyingFlac(dir / "hour.wav", 2.5, 60);
    for (const char* name : {"info.mp3", "hour.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(fileRender.renderFile(dir / name), RenderOutcome::rendered);
        const auto back = readBack(fileRender.context().createdFiles().back());
        ASSERT_TRUE(back.ok);
        // The copy at 1 s ends at 2 s; the source at 2.5 s.
        EXPECT_NEAR(back.seconds(), 2.5, 0.05);
        EXPECT_EQ(watermark.copies().size(), 1u);
    }
}

TEST_F(RenderFixture, UnopenableSourceWritesAndRecordsNothing) {
    derive();
    std::ofstream(dir / "broken.mp3") << "garbage, not an mp3 stream";
    for (const std::string& bad : {(dir / "broken.mp3").string(), (dir / "missing.ogg").string()}) {
        feedback.errorBoxes.clear();
        EXPECT_EQ(fileRender.renderFile(bad), RenderOutcome::sourceFailed);
        ASSERT_EQ(feedback.errorBoxes.size(), 1u) << bad;
        EXPECT_EQ(feedback.errorBoxes[0].first, "Can't Load File!");
        EXPECT_NE(feedback.errorBoxes[0].second, 0);
    }
    EXPECT_TRUE(fileRender.context().createdFiles().empty());
    EXPECT_FALSE(fs::exists(dir / "broken_WATERMARKED.wav"));
    EXPECT_FALSE(fs::exists(dir / "missing_WATERMARKED.wav"));
}

TEST_F(RenderFixture, UnwritableOutputIsAnErrorNotADoneFile) {
    derive();
    settings.sameDirectory = false;
    settings.outputDirectory = dir / "no/such/folder";
    fileRender.setSettings(settings);
    EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::outputFailed);
    EXPECT_EQ(feedback.outputErrors, std::vector<std::string> {dir / "no/such/folder/song_WATERMARKED.wav"});
    EXPECT_TRUE(fileRender.context().createdFiles().empty());
}

// A merge's intermediates are RF64, which holds any length: the 4 GiB of WAV applies
// only to a merged file the user asked for as WAV.
TEST_F(RenderFixture, MergeModeWritesStereoRf64At44100WhateverTheFormat) {
    settings.merge = true;
    settings.outputFormat = OutputFormat::mp3;
    settings.sampleRateText = "22050 hz";
    settings.channelsIndex = 1;
    fileRender.setSettings(settings);
    derive();
    ASSERT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
    const auto back = readBack(dir / "song_WATERMARKED.wav");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.major, SF_FORMAT_RF64);
    EXPECT_EQ(back.rate, 44100);
    EXPECT_EQ(back.channels, 2);
}

TEST_F(RenderFixture, PreviewPutsTheMixOnThePreviewMixerAndWritesNothing) {
    derive();
    const audio::Handle mixer = audio::createMixer(44100, 2, audio::MixerMode::decodeOnly);
    fileRender.setPreviewMixer(mixer);
    ASSERT_EQ(fileRender.previewFile(source), RenderOutcome::previewed);
    EXPECT_EQ(watermark.copies().size(), 2u);
    EXPECT_TRUE(feedback.progress.empty());
    EXPECT_TRUE(fileRender.context().createdFiles().empty());
    EXPECT_FALSE(fs::exists(dir / "song_WATERMARKED.wav"));
    std::vector<char> block(176400);
    EXPECT_EQ(audio::getData(mixer, block.data(), block.size()), 176400);  // the source sounds on it
}

// FNV-1a 64 of a file's bytes.
std::uint64_t digestOf(const fs::path& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::byte b : readBytes(path))
        hash = (hash ^ std::to_integer<std::uint64_t>(b)) * 1099511628211ull;
    return hash;
}

// Renders with none of the mix's shaping options give the bytes they gave before those
// options existed: the digests were taken from that build. WAV only: the mix is what is
// pinned, not an encoder's version.
TEST_F(RenderFixture, WithoutFadesDuckingOrALevelPerCopyTheBytesAreAsBefore) {
    struct Case {
        const char* label;
        OutputFormat format;
        const char* rate;
        int channelsIndex;
        int volume;
        int pan;
        bool randomPan;
        std::optional<double> tagLevel;
        std::optional<double> limit;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {"wav", OutputFormat::wav, "44100 hz", 0, 140, 3, false, std::nullopt, std::nullopt, 18336055576332293758ull},
        {"mono wav at 22050 Hz, random pan", OutputFormat::wav, "22050 hz", 1, 100, 0, true, std::nullopt, std::nullopt,
         8171452807504648516ull},
        {"tag level and limiter", OutputFormat::wav, "44100 hz", 0, 300, -2, false, -6.0, -1.0,
         14393796301069406035ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        settings.outputFormat = c.format;
        settings.sampleRateText = c.rate;
        settings.channelsIndex = c.channelsIndex;
        settings.volume = c.volume;
        settings.pan = c.pan;
        settings.randomPan = c.randomPan;
        settings.tagLevel = c.tagLevel;
        settings.limitCeiling = c.limit;
        fileRender.setSettings(settings);
        derive();
        ASSERT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        EXPECT_EQ(digestOf(dir / ("song_WATERMARKED." + extensionOf(c.format))), c.digest);
    }
}

}  // namespace
