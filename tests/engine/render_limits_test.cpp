// SPDX-License-Identifier: GPL-3.0-or-later
// Renders that cannot give a useful output say so before any work: a source with no
// audio, an output past what its format can hold (a merge's intermediates have no such
// limit); memory running out fails one file, never the program; a run reads its
// watermark once.
#include "engine/merger.h"
#include "engine/render_run.h"

#include "file_render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <new>

namespace {

using namespace engine;
using testing_support::writeTone;
namespace fs = std::filesystem;

struct LimitsFixture : enginetest::FileRenderFixture {
    LimitsFixture() : FileRenderFixture(5) { }
    std::string song;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadWatermark(0.5, 44100, 2));
        song = dir / "song.wav";
        ASSERT_TRUE(writeTone(song, 2));
    }
    void derive() {
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
    }
    // The files in the folder besides the watermark and the sources given.
    std::vector<std::string> madeFiles(const std::vector<std::string>& sources) {
        std::vector<std::string> made;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string path = entry.path();
            if (path != dir / "wm.wav" && std::find(sources.begin(), sources.end(), path) == sources.end())
                made.push_back(path);
        }
        return made;
    }
};

// A source of no frames with no copy at 0 s would give a file with nothing in it (one
// that MP3 decoders reject): in every format it is reported instead, and the next source
// renders as ever.
TEST_F(LimitsFixture, SourceWithoutAudioIsReportedAndWritesNothingInEveryFormat) {
    const std::string empty = dir / "empty.wav";
    testing_support::writeWav16(empty, 44100, 2, {});
    for (const OutputFormat format : {OutputFormat::wav, OutputFormat::aiff, OutputFormat::mp3, OutputFormat::ogg}) {
        SCOPED_TRACE(extensionOf(format));
        settings.outputFormat = format;
        fileRender.setSettings(settings);
        derive();
        feedback.messages.clear();
        EXPECT_EQ(fileRender.renderFile(empty), RenderOutcome::outputFailed);
        EXPECT_EQ(feedback.messages, std::vector<std::string> {empty + ": no audio"});
        EXPECT_TRUE(fileRender.context().createdFiles().empty());
        EXPECT_TRUE(madeFiles({empty, song}).empty());

        ASSERT_EQ(fileRender.renderFile(song), RenderOutcome::rendered);
        EXPECT_TRUE(testing_support::readBack(fileRender.context().createdFiles().back()).ok);
        fs::remove(fileRender.context().createdFiles().back());
        fileRender.context().beginRun();
    }
}

// Six and a half hours at 48000 Hz stereo pass 4 GiB of 16-bit PCM: WAV and AIFF say
// so at once and write nothing, MP3 starts (and is stopped at its first block here).
TEST_F(LimitsFixture, OutputPastFourGibIsRefusedBeforeAnyWork) {
    const std::string longSource = dir / "long.flac";
    // Silence at a low rate: a small file, cheap to make, honestly 6.4 hours long.
    ASSERT_TRUE(writeTone(longSource, 23000, 1000, 1, 100, 0, testing_support::Format::flac));
    settings.sampleRateText = "48000 hz";
    settings.repeat = false;
    fileRender.setSettings(settings);
    const struct {
        OutputFormat format;
        const char* refusal;  // empty: the render starts
    } cases[] = {
        {OutputFormat::wav, ": too long for WAV (over 4 GiB); use MP3 or OGG"},
        {OutputFormat::aiff, ": too long for AIFF (over 4 GiB); use MP3 or OGG"},
        {OutputFormat::mp3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(extensionOf(c.format));
        settings.outputFormat = c.format;
        fileRender.setSettings(settings);
        derive();
        fileRender.context().beginRun();
        feedback.messages.clear();
        feedback.blocks = 0;
        feedback.onBlock = [&] { fileRender.context().setCancelled(true); };
        const RenderOutcome outcome = fileRender.renderFile(longSource);
        if (*c.refusal) {
            EXPECT_EQ(outcome, RenderOutcome::outputFailed);
            EXPECT_EQ(feedback.messages, std::vector<std::string> {longSource + c.refusal});
            EXPECT_EQ(feedback.blocks, 0);
            EXPECT_TRUE(madeFiles({longSource, song}).empty());
        } else {
            EXPECT_EQ(outcome, RenderOutcome::cancelled);
            EXPECT_TRUE(feedback.messages.empty());
        }
    }
}

// 16-bit PCM's sizes count to 4 GiB, header included: six hours of 48 kHz stereo fit,
// a frame more than the limit allows does not.
TEST(PcmLimit, FourGibHeaderIncluded) {
    EXPECT_FALSE(pcmTooLarge(6ull * 3600 * 48000, 2));
    const std::uint64_t stereoFrames = (0xFFFFFFFFull - 4096) / 4;
    EXPECT_FALSE(pcmTooLarge(stereoFrames, 2));
    EXPECT_TRUE(pcmTooLarge(stereoFrames + 1, 2));
    EXPECT_FALSE(pcmTooLarge(2 * stereoFrames, 1));
    EXPECT_TRUE(pcmTooLarge(2 * stereoFrames + 2, 1));
}

// Only WAV and AIFF have the limit, at the rate and channels they are written with.
TEST(PcmLimit, OnlyWavAndAiffAreHeldToIt) {
    constexpr double sevenHours = 7 * 3600;
    const struct {
        OutputFormat format;
        double seconds;
        int rate;
        int channels;
        const char* problem;
    } cases[] = {
        {OutputFormat::wav, sevenHours, 44100, 2, "too long for WAV (over 4 GiB); use MP3 or OGG"},
        {OutputFormat::aiff, sevenHours, 44100, 2, "too long for AIFF (over 4 GiB); use MP3 or OGG"},
        {OutputFormat::wav, sevenHours, 44100, 1, ""},
        {OutputFormat::wav, sevenHours, 22050, 2, ""},
        {OutputFormat::mp3, sevenHours, 48000, 2, ""},
        {OutputFormat::ogg, 1e12, 48000, 2, ""},
        {OutputFormat::wav, 1e30, 48000, 2, "too long for WAV (over 4 GiB); use MP3 or OGG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(extensionOf(c.format)) + " " + std::to_string(c.seconds));
        EXPECT_EQ(lengthLimitProblem(c.format, c.seconds, c.rate, c.channels), c.problem);
    }
}

// A merge of sources past 4 GiB of 44100 Hz stereo renders its intermediates whatever
// the format, and refuses only a merged WAV before anything is written: an MP3 starts.
TEST_F(LimitsFixture, MergeIsHeldToFourGibOnlyInTheFormatAskedFor) {
    const std::string longSource = dir / "long.flac";
    // Silence at a low rate: a small file, cheap to make, honestly 6.9 hours long.
    ASSERT_TRUE(writeTone(longSource, 25000, 1000, 1, 100, 0, testing_support::Format::flac));
    settings.merge = true;
    settings.repeat = false;
    settings.outputFormat = OutputFormat::wav;
    fileRender.setSettings(settings);
    derive();
    feedback.onBlock = [&] { fileRender.context().setCancelled(true); };
    EXPECT_EQ(fileRender.renderFile(longSource), RenderOutcome::cancelled);
    EXPECT_TRUE(feedback.messages.empty());
    EXPECT_TRUE(madeFiles({longSource, song}).empty());

    settings.insertWatermark = false;
    const struct {
        OutputFormat format;
        RenderOutcome outcome;
        const char* problem;
    } cases[] = {
        {OutputFormat::wav, RenderOutcome::outputFailed, "too long for WAV (over 4 GiB); use MP3 or OGG"},
        {OutputFormat::mp3, RenderOutcome::cancelled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(extensionOf(c.format));
        settings.outputFormat = c.format;
        Merger merger(settings, feedback);
        feedback.blocks = 0;
        feedback.outputErrorReasons.clear();
        feedback.onBlock = [&] { merger.context().setCancelled(true); };
        EXPECT_EQ(merger.mergeFiles({longSource}, {longSource}, true).outcome, c.outcome);
        if (*c.problem) {
            EXPECT_EQ(feedback.outputErrorReasons, std::vector<std::string> {c.problem});
            EXPECT_EQ(feedback.blocks, 0);
        } else {
            EXPECT_TRUE(feedback.outputErrorReasons.empty());
        }
        EXPECT_TRUE(madeFiles({longSource, song}).empty());
    }
    feedback.onBlock = nullptr;
}

// Memory running out while one file is prepared or encoded fails that file, says so,
// leaves no output, and the engine renders the next file as ever.
TEST_F(LimitsFixture, OutOfMemoryFailsOneFileAndTheNextRenders) {
    // The tag level asks the copies for more than 5x volume, which is said while the file
    // is prepared: that message is where memory runs out in the first case.
    settings.tagLevel = 20;
    fileRender.setSettings(settings);
    derive();
    const std::string output = dir / "song_WATERMARKED.wav";
    const struct {
        const char* when;
        std::function<void(bool)> exhaust;
    } cases[] = {
        {"preparing",
         [&](bool on) {
             feedback.onMessage = on ? std::function<void()>([] { throw std::bad_alloc(); }) : std::function<void()>();
         }},
        {"encoding",
         [&](bool on) { feedback.onBlock = on ? std::function<void()>([] { throw std::bad_alloc(); }) : nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        feedback.outputErrors.clear();
        feedback.outputErrorReasons.clear();
        fileRender.context().beginRun();
        c.exhaust(true);
        EXPECT_EQ(fileRender.renderFile(song), RenderOutcome::outputFailed);
        c.exhaust(false);
        EXPECT_EQ(feedback.outputErrors, std::vector<std::string> {output});
        EXPECT_EQ(feedback.outputErrorReasons, std::vector<std::string> {"not enough memory"});
        EXPECT_TRUE(fileRender.ranOutOfMemory());
        EXPECT_TRUE(fileRender.context().createdFiles().empty());
        EXPECT_TRUE(madeFiles({song}).empty());  // no output, no temporary

        ASSERT_EQ(fileRender.renderFile(song), RenderOutcome::rendered);
        EXPECT_TRUE(testing_support::readBack(output).ok);
        fs::remove(output);
    }
}

// A source cut short while it renders (a sync client truncating it) fails that file:
// the output would be padded past where the source ended. Nothing is left, the
// watermark is untouched, and the same render of a whole source still succeeds.
TEST_F(LimitsFixture, SourceThatShrinksWhileItRendersFailsThatFile) {
    const auto watermarkBytes = testing_support::readBytes(dir / "wm.wav");
    const struct {
        int rate;  // the source's; 48000 goes through the streaming converter
        OutputFormat format;
    } cases[] = {{44100, OutputFormat::wav}, {48000, OutputFormat::mp3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string source = dir / "shrinking.wav";
        ASSERT_TRUE(writeTone(source, 3, c.rate, 2));
        settings.outputFormat = c.format;
        fileRender.setSettings(settings);
        derive();
        fileRender.context().beginRun();
        feedback.messages.clear();
        feedback.onBlock = [&] {
            if (fs::file_size(source) > 44 + std::uintmax_t(c.rate) * 4 / 2)
                fs::resize_file(source, 44 + c.rate * 4 / 2);
        };
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::outputFailed);
        feedback.onBlock = nullptr;
        ASSERT_EQ(feedback.messages.size(), 1u);
        EXPECT_EQ(feedback.messages[0].rfind(source + ": ended at 0.5 s of 3.0 s while it was read", 0), 0u)
            << feedback.messages[0];
        EXPECT_TRUE(fileRender.context().createdFiles().empty());
        EXPECT_TRUE(madeFiles({source, song}).empty());
        EXPECT_EQ(testing_support::readBytes(dir / "wm.wav"), watermarkBytes);

        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);  // now whole at 0.5 s
        for (const auto& made : fileRender.context().createdFiles())
            fs::remove(made);
        fs::remove(source);
    }
}

struct MessageCounter : RunFeedback {
    std::mutex mutex;
    std::vector<std::string> messages;
    void fileBegun(int, int, int, const std::string&) override { }
    void errorBox(int, const std::string&, const std::string&, int) override { }
    void message(int, const std::string& text) override {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }
    void outputError(int, const std::string&, const std::string&) override { }
    void destination(int, const std::string&) override { }
    void fileProgress(int, int) override { }
};

// Memory running out in a worker outside its render's own care (here as the file begins)
// never ends the program: that file and those no worker took are failed, and said.
TEST_F(LimitsFixture, RunThatRunsOutOfMemoryCountsWhatItCouldNotRender) {
    struct ExhaustedAtSecondFile : MessageCounter {
        int begun = 0;
        void fileBegun(int, int, int, const std::string&) override {
            if (++begun == 2) throw std::bad_alloc();
        }
    } feedback;
    std::vector<std::string> sources;
    for (int i = 0; i < 3; ++i) {
        sources.push_back(dir / ("s" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(writeTone(sources.back(), 0.5));
    }
    RenderRun runner(settings, feedback, {.workers = 1});
    const RunResult result = runner.run(sources);
    EXPECT_TRUE(result.outOfMemory);
    EXPECT_EQ(result.rendered.size(), 1u);
    EXPECT_EQ(result.failed, 2);
    const std::vector<std::pair<std::size_t, std::string>> failures {{1, "not enough memory"},
                                                                     {2, "not enough memory to go on: not rendered"}};
    EXPECT_EQ(result.failures, failures);
    EXPECT_EQ(feedback.messages, std::vector<std::string> {"not enough memory to go on: 1 file(s) not rendered"});
}

// The watermark is read once per run and shared by every worker: a file that cannot be
// read is said once, not once per worker.
TEST_F(LimitsFixture, ARunReadsItsWatermarkOnce) {
    settings.watermarkFile = dir / "gone.wav";
    fileRender.setSettings(settings);
    std::vector<std::string> sources;
    for (int i = 0; i < 3; ++i) {
        sources.push_back(dir / ("s" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(writeTone(sources.back(), 0.5));
    }
    MessageCounter counter;
    RenderRun runner(settings, counter, {.workers = 3});
    const RunResult result = runner.run(sources);
    EXPECT_EQ(result.rendered.size(), 3u);
    EXPECT_EQ(std::count(counter.messages.begin(), counter.messages.end(),
                         "cannot read watermark file " + settings.watermarkFile + ": No such file or directory"),
              1);
}

}  // namespace
