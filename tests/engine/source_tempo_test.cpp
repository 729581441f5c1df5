// SPDX-License-Identifier: GPL-3.0-or-later
// The tempo copies on the beat follow: typed, tagged or detected once per file, and the
// fall-back to seconds with its note.
#include "audio/tags.h"
#include "engine/source_tempo.h"
#include "file_render_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace engine;
using testing_support::clickTrack;
using testing_support::Format;
using testing_support::writeAudio;

// 44100 frames of two channels at two bytes a sample make 176400 bytes a second. The copy offsets
// are counted in bytes, so an offset of 705600 is a copy at 4 s.
constexpr std::uint64_t bytesPerSecond = 44100 * 2 * 2;  // the default render mixer

struct SourceTempoFixture : enginetest::FileRenderFixture {
    SourceTempoFixture() : FileRenderFixture(7) { }
    // A fatal failure inside loadWatermark only returns from that call; the wrapper makes SetUp
    // stop as well. A test that changes settings later has to hand them over with setSettings
    // again before it renders.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadWatermark(1.0, 44100, 2));
        settings.onBeat = true;
        fileRender.setSettings(settings);
    }
    // The divisor is a whole number, so offsets on whole seconds come out exact and the tests can
    // compare them with plain equality.
    std::vector<double> offsetSeconds() const {
        std::vector<double> seconds;
        for (const std::uint64_t offset : watermark.copyOffsets())
            seconds.push_back(static_cast<double>(offset) / bytesPerSecond);
        return seconds;
    }
};

// The three sources are asked for in reverse order of precedence on one file: each step adds a
// stronger source and leaves the weaker ones in place.
TEST_F(SourceTempoFixture, TypedThenTaggedThenDetected) {
    const std::string clicks = dir / "clicks.wav";
    writeAudio(clicks, Format::wav, 44100, 2, clickTrack(30, 44100, 2, 128, 0.5));

    const auto detected = sourceTempo(settings, clicks);
    ASSERT_TRUE(detected);
    EXPECT_EQ(detected->source, TempoSource::detected);
    EXPECT_NEAR(detected->bpm, 128, 0.5);

    std::string reason;
    ASSERT_TRUE(audio::writeTags(clicks, audio::EncoderFormat::wav, {{{"BPM", {"87.5"}}}, {}}, reason)) << reason;
    // The clicks still run at 128, so 87.5 can only come from the tag.
    EXPECT_EQ(sourceTempo(settings, clicks), (Tempo {87.5, 0, TempoSource::tag}));

    // A typed tempo needs no file at all.
    settings.bpm = 120;
    EXPECT_EQ(sourceTempo(settings, dir / "missing.wav"), (Tempo {120, 0, TempoSource::typed}));
    // The typed 120 is still set here: with onBeat off there is no tempo, whatever else is known.
    settings.onBeat = false;
    EXPECT_FALSE(sourceTempo(settings, clicks));
}

TEST_F(SourceTempoFixture, TheTempoTagOfEachContainer) {
    struct Case {
        const char* name;
        Format format;
        audio::EncoderFormat tagFormat;
        const char* text;
        // Empty where the tag is there but gives no tempo: text without a number, or zero. A
        // number followed by a unit, as in "140 BPM", still counts.
        std::optional<double> bpm;
    };
    for (const Case& c : std::vector<Case> {
             {"a.mp3", Format::mp3, audio::EncoderFormat::mp3, "128", 128.0},
             {"a.ogg", Format::ogg, audio::EncoderFormat::ogg, "87.5", 87.5},
             {"a.aiff", Format::aiff, audio::EncoderFormat::aiff, "140 BPM", 140.0},
             {"b.wav", Format::wav, audio::EncoderFormat::wav, "fast", std::nullopt},
             {"c.wav", Format::wav, audio::EncoderFormat::wav, "0", std::nullopt},
         }) {
        ASSERT_TRUE(testing_support::writeTone(dir / c.name, 1, 44100, 2, 300, 0.1, c.format));
        std::string reason;
        ASSERT_TRUE(audio::writeTags(dir / c.name, c.tagFormat, {{{"BPM", {c.text}}}, {}}, reason)) << reason;
        EXPECT_EQ(audio::readTempoTag(dir / c.name), c.bpm) << c.name;
    }
    EXPECT_FALSE(audio::readTempoTag(dir / "wm.wav"));  // no tags at all
}

TEST_F(SourceTempoFixture, DetectionIsRememberedPerFileVersion) {
    const std::string clicks = dir / "clicks.wav";
    writeAudio(clicks, Format::wav, 44100, 2, clickTrack(20, 44100, 2, 100));
    const auto first = detectedTempo(clicks);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->bpm, 100, 0.5);
    EXPECT_EQ(detectedTempo(clicks), first);

    // Asked from several threads at once, a new file is decoded once and found by all.
    const std::string other = dir / "other.wav";
    writeAudio(other, Format::wav, 44100, 2, clickTrack(20, 44100, 2, 90));
    // Earlier detections are already in the count, so only the difference from here on is checked.
    const std::size_t before = tempoDetections();
    // Sized before the threads start and not resized after, so each thread's reference stays
    // valid. Each one writes its own element, which needs no lock, and the results are read only
    // after the joins.
    std::vector<std::optional<Tempo>> found(3);
    std::vector<std::thread> threads;
    for (auto& tempo : found)
        threads.emplace_back([&tempo, &other] { tempo = detectedTempo(other); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(tempoDetections(), before + 1);
    ASSERT_TRUE(found[0]);
    EXPECT_NEAR(found[0]->bpm, 90, 0.5);
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(found[2], found[0]);

    // Another file at the same path, of the same size, is detected anew.
    const auto modified = std::filesystem::last_write_time(clicks);
    writeAudio(clicks, Format::wav, 44100, 2, clickTrack(20, 44100, 2, 140));
    // Both click tracks last 20 s in the same format, so the size cannot tell them apart. The time
    // is moved on by 5 s because two quick writes could otherwise carry the same time stamp.
    std::filesystem::last_write_time(clicks, modified + std::chrono::seconds(5));
    const auto second = detectedTempo(clicks);
    ASSERT_TRUE(second);
    EXPECT_NEAR(second->bpm, 140, 0.5);
}

TEST_F(SourceTempoFixture, CopiesFollowTheTempoOrFallBackToSecondsWithANote) {
    settings.bpm = 120;
    // At 120 BPM a beat lasts 0.5 s and a bar of four beats 2 s, so two bars put a copy every 4 s:
    // 0, 4, 8, 12 and 16. The next would fall on 20 s, the end of the tone.
    settings.everyBars = 2;
    fileRender.setSettings(settings);
    const std::string tone = dir / "tone.wav";
    ASSERT_TRUE(testing_support::writeTone(tone, 20, 44100, 2, 300, 0.1));
    ASSERT_EQ(fileRender.renderFile(tone), RenderOutcome::rendered);
    EXPECT_EQ(offsetSeconds(), (std::vector<double> {0, 4, 8, 12, 16}));
    EXPECT_EQ(watermark.tempo(), (Tempo {120, 0, TempoSource::typed}));
    EXPECT_TRUE(feedback.messages.empty());

    // Without a typed tempo the render has to look in the file, and ten seconds of silence hold
    // neither a tag nor a beat. Copies then go by seconds, at 1, 4 and 7; the next would fall on
    // the end at 10 s.
    settings.bpm.reset();
    fileRender.setSettings(settings);
    const std::string silence = dir / "silence.wav";
    writeAudio(silence, Format::wav, 44100, 2, std::vector<float>(44100 * 2 * 10, 0.0f));
    ASSERT_EQ(fileRender.renderFile(silence), RenderOutcome::rendered);
    EXPECT_EQ(offsetSeconds(), (std::vector<double> {1, 4, 7}));
    EXPECT_FALSE(watermark.tempo());
    EXPECT_EQ(feedback.messages, std::vector<std::string> {silence + ": no tempo found; copies every 3 s from 1 s"});

    // A cancel stops the detection, which then has nothing to say and remembers nothing.
    feedback.messages.clear();
    const std::string clicks = dir / "clicks.wav";
    writeAudio(clicks, Format::wav, 44100, 2, clickTrack(20, 44100, 2, 120));
    fileRender.context().setCancelled(true);
    EXPECT_EQ(fileRender.renderFile(clicks), RenderOutcome::cancelled);
    EXPECT_TRUE(feedback.messages.empty());
    fileRender.context().setCancelled(false);
    ASSERT_EQ(fileRender.renderFile(clicks), RenderOutcome::rendered);
    // Had the cancelled pass been remembered as a file without a tempo, this second render of the
    // same file would have fallen back to seconds and left this empty.
    ASSERT_TRUE(watermark.tempo());
    EXPECT_NEAR(watermark.tempo()->bpm, 120, 0.5);
}

}  // namespace
