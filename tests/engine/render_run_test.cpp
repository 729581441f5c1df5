// SPDX-License-Identifier: GPL-3.0-or-later
// The render run: checks in order, files on several workers, cancel, clean-up, merge.
#include "engine/render_run.h"
#include "engine/run_checks.h"

#include "file_render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using namespace engine;
using testing_support::readBack;
using testing_support::writeTone;
namespace fs = std::filesystem;

// Records what a run reports; `onBlock` runs at every block of every worker, with its slot.
struct RecordingRunFeedback : RunFeedback {
    // Several workers report at once, so the containers below are filled under this lock. The
    // tests read them without it, either after the run has returned or from a block callback while
    // a single worker runs.
    std::mutex mutex;
    std::vector<std::pair<int, int>> begun;  // n, count
    std::vector<std::string> sources;
    std::vector<std::string> errors;  // error boxes and output errors, with their path
    std::vector<std::string> messages;
    std::map<int, std::string> destinations;  // by slot, the last one
    // Atomic because mergeBegun sets it and a block callback reads it, both without the mutex.
    std::atomic<bool> merging {false};
    // A test that needs this sets it before it starts its own runner; an empty function means
    // blocks pass unnoticed.
    std::function<void(int slot)> onBlock;

    void fileBegun(int, int n, int count, const std::string& source) override {
        std::lock_guard lock(mutex);
        begun.emplace_back(n, count);
        sources.push_back(source);
    }
    void errorBox(int, const std::string& source, const std::string& text, int) override {
        std::lock_guard lock(mutex);
        errors.push_back(source + ": " + text);
    }
    void message(int, const std::string& text) override {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }
    void outputError(int, const std::string& path, const std::string&) override {
        std::lock_guard lock(mutex);
        // Keeps the path alone and drops the error's text, so a test can compare the entry with
        // the output's name, whereas errorBox stores "source: text" in the same list.
        errors.push_back(path);
    }
    void destination(int slot, const std::string& path) override {
        std::lock_guard lock(mutex);
        // A slot that renders a second file overwrites its first entry, so reading this map per
        // slot makes sense when the run has no more sources than workers.
        destinations[slot] = path;
    }
    void fileProgress(int, int) override { }
    void block(int slot) override {
        // Called without the mutex on purpose: the cut-short test holds workers inside this
        // callback until all have arrived, and a held lock would stop the others from reporting
        // and so from ever getting there.
        if (onBlock) onBlock(slot);
    }
    void mergeBegun() override { merging = true; }
};

// The size of the sample chunk ("data" in WAV, "SSND" in AIFF) when the container's size
// and the chunks' sizes add up to the file's length exactly; -1 when they do not.
long long sampleChunkSize(const fs::path& path) {
    const std::vector<std::byte> bytes = testing_support::readBytes(path);
    if (bytes.size() < 12) return -1;
    // Both containers share one layout, a four-byte id, a four-byte size and a four-byte type,
    // then chunks. They differ in byte order: "FORM" files store numbers high byte first, the
    // others are read low byte first.
    const bool bigEndian = std::memcmp(bytes.data(), "FORM", 4) == 0;
    // Builds the value from its highest byte down. The little-endian bytes 24 08 00 00 (hex) are
    // taken from the last to the first and give 0x0824, which is 2084. The caller must make sure
    // that four bytes are there from `at` on.
    const auto number = [&](std::size_t at) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | std::to_integer<std::uint64_t>(bytes[at + (bigEndian ? i : 3 - i)]);
        return value;
    };
    // The container's size leaves out its own id and size field, eight bytes: a file of 1044 bytes
    // must say 1036. A header left unpatched after a cut-short write fails here.
    if (number(4) + 8 != bytes.size()) return -1;
    long long samples = -1;
    std::size_t at = 12;
    // Goes on while a whole chunk header of eight bytes is left, which keeps the reads of id and
    // size inside the buffer.
    while (at + 8 <= bytes.size()) {
        const std::uint64_t size = number(at + 4);
        const std::string id(reinterpret_cast<const char*>(bytes.data() + at), 4);
        if (id == "data" || id == "SSND") samples = static_cast<long long>(size);
        // Chunks are padded to an even length and the pad byte is not in their size: a chunk of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // A last chunk that claims more than the file holds puts `at` past the end, and stray bytes
    // after it leave `at` short; both give -1, as does a file with no sample chunk.
    return at == bytes.size() ? samples : -1;
}

// The first value of tag `name` in `path`, or empty.
std::string tagOf(const std::string& path, const std::string& name) {
    // readTags needs somewhere to put its notes; they are dropped here, so a file whose tags can't
    // be read looks the same as one without the tag.
    std::vector<std::string> notes;
    for (const auto& [field, values] : audio::readTags(path, notes).fields)
        if (field == name && !values.empty()) return values.front();
    return {};
}

// Counts direct entries, hidden files and links included, without going into subfolders. That is
// how the tests notice a leftover temporary whose name they don't know.
long long entriesIn(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

// Frames in one render block of 16-bit stereo.
constexpr long long framesPerBlock = renderBlockBytes / 4;

// Two recorders are in use: the base fixture's `feedback` takes what the settings checks say, and
// runFeedback takes what a run reports.
struct RenderRunFixture : enginetest::FileRenderFixture {
    RenderRunFixture() : FileRenderFixture(7) { }
    RecordingRunFeedback runFeedback;

    // A fatal failure inside loadWatermark would return from that helper alone; the macro ends
    // SetUp as well, so no test starts without its watermark.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadWatermark(0.5, 44100, 2)); }
    // Writes s0.wav, s1.wav and so on into the test's folder and returns them in that order, so a
    // path's index is also the number in its name. A second call in one test writes over the same
    // names.
    std::vector<std::string> sources(int count, double seconds = 1) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir / ("s" + std::to_string(i) + ".wav"));
            EXPECT_TRUE(writeTone(paths.back(), seconds));
        }
        return paths;
    }
    RunResult run(const std::vector<std::string>& paths, int workers = 1) {
        RenderRun runner(settings, runFeedback, {.workers = workers});
        // Drops a callback left by an earlier run, whose captured references may be gone by now.
        // Tests that need a callback therefore build their own RenderRun instead of calling this.
        runFeedback.onBlock = nullptr;
        return runner.run(paths);
    }
};

TEST_F(RenderRunFixture, ChecksRunInOrderWithTheirMessages) {
    // Its parent exists, so the checks could make this folder. No case in the table may do so,
    // which is looked at after each one; the part after the loop then has it made.
    const std::string missing = dir / "made";
    const struct {
        const char* what;
        std::function<void()> set;
        // Rows in the list and rows ticked are separate: 0 and 0 gives "No files in the list",
        // while 10 and 0 gives "No files selected for processing".
        int rows;
        int checked;
        std::vector<std::string> messages;
        bool ok;
        bool suffixDefaulted = false;
        // Under the window's rules a watermark that can't be decoded passes the checks; the
        // command line's rules decode it first and refuse the run. The same text.wav is tried
        // under both.
        CheckRules rules = CheckRules::window;
    } cases[] = {
        {"no watermark", [&] { settings.watermarkFile = ""; }, 1, 1, {"Please choose a watermark file"}, false},
        {"missing watermark",
         [&] { settings.watermarkFile = dir / "none.wav"; },
         1,
         1,
         {"Can't find watermark file: " + (dir / "none.wav").string()},
         false},
        {"empty suffix", [&] { settings.suffix = ""; }, 1, 1, {emptySuffixMessage()}, true, true},
        {"empty suffix, then no rows",
         [&] { settings.suffix = ""; },
         0,
         0,
         {emptySuffixMessage(), "No files in the list"},
         false,
         true},
        {"no output directory",
         [&] { settings.sameDirectory = false; },
         1,
         1,
         {"Please choose output directory"},
         false},
        {"output directory without parent",
         [&] {
             settings.sameDirectory = false;
             // Here the parent, "no", is missing too, so the folder is refused and not made:
             // creation goes one level deep and no further.
             settings.outputDirectory = dir / "no/such";
         },
         1,
         1,
         {"Output directory " + (dir / "no/such").string() + " does not exist"},
         false},
        {"suffix with a folder in it",
         [&] { settings.suffix = "/../x"; },
         1,
         1,
         {"The output file suffix can't contain \"/\""},
         false},
        {"output directory is a file",
         [&] {
             settings.sameDirectory = false;
             // The watermark serves as a path that exists but is no folder.
             settings.outputDirectory = dir / "wm.wav";
         },
         1,
         1,
         {"Output directory " + (dir / "wm.wav").string() + " is a file, not a folder"},
         false},
        {"command line: missing output directory, then no rows: nothing made",
         [&] {
             // The folder could be made, but the empty list must stop the run first. Were the
             // folder made before the rows are counted, a refused run would leave it behind.
             settings.sameDirectory = false;
             settings.outputDirectory = missing;
         },
         0,
         0,
         {"No files in the list"},
         false,
         false,
         CheckRules::commandLine},
        {"watermark not audio, window: the run goes on",
         [&] { settings.watermarkFile = dir / "text.wav"; },
         1,
         1,
         {},
         true},
        {"command line: watermark not audio",
         [&] { settings.watermarkFile = dir / "text.wav"; },
         1,
         1,
         {"cannot decode watermark file " + (dir / "text.wav").string() + ": not audio or an unsupported format"},
         false,
         false,
         CheckRules::commandLine},
        {"command line: watermark without frames",
         [&] { settings.watermarkFile = dir / "empty.wav"; },
         1,
         1,
         {"cannot decode watermark file " + (dir / "empty.wav").string() + ": no audio"},
         false,
         false,
         CheckRules::commandLine},
        {"command line: watermark decodes", [] {}, 1, 1, {}, true, false, CheckRules::commandLine},
        {"a further watermark missing",
         [&] {
             // The first further watermark exists, so the message has to name the second one: the
             // check must go through the list and not stop at its head.
             settings.moreWatermarks = {{dir / "wm.wav", 0}, {dir / "none.wav", 0}};
         },
         1,
         1,
         {"Can't find watermark file: " + (dir / "none.wav").string()},
         false},
        {"command line: a further watermark not audio",
         [&] {
             settings.moreWatermarks = {{dir / "text.wav", -3}};
         },
         1,
         1,
         {"cannot decode watermark file " + (dir / "text.wav").string() + ": not audio or an unsupported format"},
         false,
         false,
         CheckRules::commandLine},
        {"further watermarks need not be there without copies",
         [&] {
             // With no copies to insert, the list of further watermarks isn't looked at, and a
             // missing file in it must not stop the run.
             settings.insertWatermark = false;
             settings.moreWatermarks = {{dir / "none.wav", 0}};
         },
         1,
         1,
         {},
         true},
        {"no rows", [] {}, 0, 0, {"No files in the list"}, false},
        {"nothing checked", [] {}, 10, 0, {"No files selected for processing"}, false},
        {"all well", [] {}, 10, 3, {}, true},
    };
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // case reads it.
    std::ofstream(dir / "text.wav") << "not audio";
    // A tone of zero seconds gives a valid audio file with no frames, which must be told apart
    // from text.wav, a file that is not audio at all.
    ASSERT_TRUE(writeTone(dir / "empty.wav", 0.0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change the fixture's own settings through their captures, so each starts again
        // from defaults plus a watermark that exists; otherwise one case's faults would carry over
        // into the next.
        settings = {};
        settings.watermarkFile = dir / "wm.wav";
        fileRender.setSettings(settings);
        // Cleared after the baseline is applied and before the case's own settings are, so
        // anything said while applying the latter counts towards the expected messages.
        feedback.messages.clear();
        c.set();
        fileRender.setSettings(settings);
        const RunCheck check = checkRunSettings(fileRender, feedback, c.rows, c.checked, c.rules);
        EXPECT_EQ(feedback.messages, c.messages);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.suffixDefaulted, c.suffixDefaulted);
        EXPECT_FALSE(fs::exists(missing));
    }

    // A missing output directory whose parent exists is made, one level deep.
    settings = {};
    settings.watermarkFile = dir / "wm.wav";
    settings.sameDirectory = false;
    settings.outputDirectory = missing;
    fileRender.setSettings(settings);
    feedback.messages.clear();
    const RunCheck made = checkRunSettings(fileRender, feedback, 1, 1);
    EXPECT_TRUE(made.ok);
    EXPECT_TRUE(made.outputDirCreated);
    EXPECT_TRUE(fs::is_directory(missing));
    // The folder is there by now, so the check passes again but no longer claims to have made it.
    // A clean-up that relies on the flag thus leaves a folder it found in place.
    EXPECT_FALSE(checkRunSettings(fileRender, feedback, 1, 1).outputDirCreated);
    EXPECT_TRUE(feedback.messages.empty());
}

// Shards of one catalogue start at once into one output folder that is not there yet: each
// goes on, and only the one whose call made it counts it as its own to remove on a cancel.
TEST_F(RenderRunFixture, RunsMakingOneOutputFolderAtOnceAllGoOnAndOneOwnsIt) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A new name for each attempt, since the race exists only while the folder is missing. It
        // depends on timing, hence the many attempts.
        const fs::path shared = dir / ("shared" + std::to_string(attempt));
        RenderSettings s;
        s.watermarkFile = dir / "wm.wav";
        s.sameDirectory = false;
        s.outputDirectory = shared;
        // One recorder and one result per thread, each touched by its own thread until the joins;
        // nothing but `ready` is shared between them while they run.
        std::array<enginetest::RecordingFeedback, 2> feedbacks;
        std::array<RunCheck, 2> checks;
        std::atomic<int> ready {0};
        std::vector<std::thread> shards;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            // The index is captured by value, because the loop changes its own before the thread
            // may have read it.
            shards.emplace_back([&, i] {
                FileRender render(s, feedbacks[i]);
                // Both look for the folder, then make it, as close together as they can.
                ++ready;
                // Spins instead of sleeping, so that both threads leave within moments of each
                // other and are likely to meet at the creation.
                while (ready.load() < 2) { }
                checks[i] = checkRunSettings(render, feedbacks[i], 1, 1, CheckRules::commandLine);
            });
        }
        for (std::thread& shard : shards)
            shard.join();
        // Asserted after the joins: leaving the test with a thread still joinable would end the
        // whole program.
        ASSERT_TRUE(checks[0].ok && checks[1].ok)
            << "attempt " << attempt << ": " << (feedbacks[0].messages.empty() ? "" : feedbacks[0].messages[0])
            << (feedbacks[1].messages.empty() ? "" : feedbacks[1].messages[0]);
        // The flags add up as 0 or 1 each. A sum of 2 would let both runs remove the folder on a
        // cancel, a sum of 0 would leave it to nobody.
        EXPECT_EQ(checks[0].outputDirCreated + checks[1].outputDirCreated, 1) << "attempt " << attempt;
    }
}

TEST_F(RenderRunFixture, EveryWorkerRendersAndFilesBegunCount) {
    const auto paths = sources(5);
    const RunResult result = run(paths, 3);
    EXPECT_FALSE(result.cancelled);
    ASSERT_EQ(result.rendered.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // Results come in the order of the sources, whichever worker finished first.
        EXPECT_EQ(result.rendered[i].first, i);
        EXPECT_TRUE(readBack(result.rendered[i].second).ok);
    }
    // Workers begin files in no fixed order, so the numbers are gathered in a set and compared
    // without regard to order.
    std::set<int> counted;
    for (const auto& [n, count] : runFeedback.begun) {
        EXPECT_EQ(count, 5);
        counted.insert(n);
    }
    EXPECT_EQ(counted, (std::set<int> {1, 2, 3, 4, 5}));
    EXPECT_EQ(result.createdFiles.size(), 5u);
}

TEST_F(RenderRunFixture, BadSourceAndVanishedFolderAreReportedAndTheRunGoesOn) {
    auto paths = sources(3);
    testing_support::writeBytes(dir / "bad.mp3", std::vector<std::byte>(64, std::byte {1}));
    // Put second, between good sources, so that the run has to go on after it, and so that the
    // failure must carry index 1.
    paths.insert(paths.begin() + 1, dir / "bad.mp3");
    RunResult result = run(paths);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.rendered.size(), 3u);
    ASSERT_EQ(runFeedback.errors.size(), 1u);
    EXPECT_EQ(runFeedback.errors[0], (dir / "bad.mp3").string() + ": Can't Load File!");
    // The result says which source failed and why, in the box's words and the code's.
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].first, 1u);
    EXPECT_TRUE(result.failures[0].second.starts_with("Can't Load File! (")) << result.failures[0].second;

    // The output folder is gone once the run starts: every output fails, none is done.
    settings.sameDirectory = false;
    // The folder is never made here: run() goes straight to RenderRun and skips checkRunSettings,
    // which would have created it. This stands for a folder that vanishes between the checks and
    // the run.
    settings.outputDirectory = dir / "gone";
    fileRender.setSettings(settings);
    // The recorder outlives a run, so the bad source's entry has to go before the output errors
    // are counted.
    runFeedback.errors.clear();
    result = run(sources(2));
    EXPECT_EQ(result.failed, 2);
    EXPECT_TRUE(result.rendered.empty());
    EXPECT_TRUE(result.createdFiles.empty());
    EXPECT_EQ(runFeedback.errors.size(), 2u);
    ASSERT_EQ(result.failures.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(result.failures[i].first, i);
        EXPECT_TRUE(result.failures[i].second.starts_with("cannot write " + (dir / "gone").string()))
            << result.failures[i].second;
    }
}

// What a render says of a source that still renders is a note of that source, without
// its path twice; at several workers each note stays with its own source.
TEST_F(RenderRunFixture, NotesStayWithTheirSources) {
    auto paths = sources(4, 2);
    // The last argument, a level of 0, rewrites sources 1 and 3 as silence. They still decode and
    // render, so they must turn up as notes and not as failures.
    for (const std::size_t silent : {1u, 3u})
        ASSERT_TRUE(writeTone(paths[silent], 2, 44100, 2, 440, 0));
    settings.tagLevel = -16;
    fileRender.setSettings(settings);
    const RunResult result = run(paths, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(result.rendered.size(), 4u);
    const std::string note = "the source has no measurable loudness; the copies keep the volume setting";
    // The exact list also shows that notes are sorted by source and that the two audible sources
    // got none, though two workers shared the files.
    EXPECT_EQ(result.notes, (std::vector<std::pair<std::size_t, std::string>> {{1, note}, {3, note}}));
}

// Cancel during the third of five: the two outputs are recorded (the unfinished third left
// nothing), the clean-up counts down from two, and nothing else is touched.
TEST_F(RenderRunFixture, CancelStopsAfterTheBlockAndTheCleanUpCountsDown) {
    const auto paths = sources(5, 3);
    RenderRun runner(settings, runFeedback, {.workers = 1});
    runFeedback.onBlock = [&](int) {
        // True from the first block of the third file on. With one worker nothing is added to
        // `begun` during this call, so it is read without the lock.
        if (runFeedback.begun.size() == 3) runner.cancel();
    };
    const RunResult result = runner.run(paths);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(runFeedback.begun.size(), 3u);
    ASSERT_EQ(result.createdFiles.size(), 2u);
    for (const std::string& file : result.createdFiles)
        EXPECT_TRUE(fs::exists(file));

    std::vector<int> left;
    removeCreated(result.createdFiles, result.createdDirs, [&](int count) { left.push_back(count); });
    // The callback gets the number still to go after a removal: two files give 1, then 0.
    EXPECT_EQ(left, (std::vector<int> {1, 0}));
    for (const std::string& file : result.createdFiles)
        EXPECT_FALSE(fs::exists(file));
    for (const std::string& source : paths)
        EXPECT_TRUE(fs::exists(source));
    // A second clean-up finds nothing left to count.
    left.clear();
    // The same lists are passed again, but their files are gone, and what is gone is not counted,
    // so the callback stays silent.
    removeCreated(result.createdFiles, result.createdDirs, [&](int count) { left.push_back(count); });
    EXPECT_TRUE(left.empty());
}

TEST_F(RenderRunFixture, CleanUpRemovesOnlyEmptyFolders) {
    settings.sameDirectory = false;
    settings.outputDirectory = dir / "out";
    settings.folderPerFile = true;
    fileRender.setSettings(settings);
    fs::create_directory(dir / "out");
    fs::create_directory(dir / "out/s1");
    // This file was not made by the run and has to survive the clean-up, and its folder with it.
    testing_support::writeBytes(dir / "out/s1/notes.txt", {std::byte {'n'}});
    const RunResult result = run(sources(2));
    // out/s1 is listed although it stood there before the run. What keeps it below is that
    // notes.txt leaves it non-empty, not who made it.
    EXPECT_EQ(result.createdDirs, (std::vector<std::string> {dir / "out/s0", dir / "out/s1"}));
    removeCreated(result.createdFiles, result.createdDirs);
    EXPECT_FALSE(fs::exists(dir / "out/s0"));
    EXPECT_TRUE(fs::exists(dir / "out/s1/notes.txt"));
    EXPECT_FALSE(fs::exists(dir / "out/s1/s1.wav"));
}

TEST_F(RenderRunFixture, MergeAfterWatermarkingLeavesAnEarlierOutputAlone) {
    settings.merge = true;
    settings.mergeGap = 1;
    fileRender.setSettings(settings);
    const auto paths = sources(3, 2);
    // Takes the very name the first watermarked copy would have as an output of its own. In a
    // merge that copy is an intermediate, so these two bytes must not be replaced.
    testing_support::writeBytes(dir / "s0_WATERMARKED.wav", {std::byte {'u'}, std::byte {'s'}});
    const RunResult result = run(paths, 2);
    ASSERT_EQ(result.merge.outcome, RenderOutcome::rendered);
    EXPECT_EQ(result.merge.output, dir / "s0_MERGED_WATERMARKED.wav");
    // Three sources of 2 seconds, two gaps of 1 second and 2 seconds more, 10 in all. The same
    // extra 2 seconds are expected in the next test, where the gap is 0.
    EXPECT_NEAR(readBack(result.merge.output).seconds(), 2 + 1 + 2 + 1 + 2 + 2, 0.01);
    EXPECT_EQ(testing_support::readBytes(dir / "s0_WATERMARKED.wav").size(), 2u);
    EXPECT_EQ(result.createdFiles, std::vector<std::string> {result.merge.output});
    // No intermediate is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3 + 1 + 1 + 1);
}

// A source the merge of the sources themselves cannot open is a failure of that source,
// with why, and not a note of the whole run; the merged file holds the others.
TEST_F(RenderRunFixture, MergeCountsASourceItCouldNotOpenAsFailed) {
    settings.merge = true;
    settings.insertWatermark = false;
    settings.mergeGap = 0;
    fileRender.setSettings(settings);
    auto paths = sources(2, 2);
    // Never written, and placed between two good sources, so the merge has to skip it and the
    // failure has to name index 1.
    paths.insert(paths.begin() + 1, dir / "gone.wav");
    const RunResult result = run(paths);
    ASSERT_EQ(result.merge.outcome, RenderOutcome::rendered);
    // The two sources that open give 4 seconds, plus the 2 seconds added to a merge; the missing
    // one adds no length.
    EXPECT_NEAR(readBack(result.merge.output).seconds(), 2 + 2 + 2, 0.01);
    EXPECT_EQ(result.failed, 1);
    const std::vector<std::pair<std::size_t, std::string>> failures {
        {1, "cannot open: No such file or directory; left out of the merge"}};
    EXPECT_EQ(result.failures, failures);
    EXPECT_TRUE(result.notes.empty());
}

// Intermediates wait in a private folder of the run: links planted beside the outputs at
// the names earlier versions gave them are neither followed nor replaced, and nothing of
// the intermediates outlives the merge.
TEST_F(RenderRunFixture, MergeIntermediatesTouchNoOtherFile) {
    settings.merge = true;
    fileRender.setSettings(settings);
    const auto paths = sources(2, 1);
    testing_support::writeBytes(dir / "victim.txt", {std::byte {'v'}});
    std::vector<fs::path> links;
    for (int n = 0; n < 4; ++n) {
        // The name is built from this process's own id and a counter from 0 to 3, so a run that
        // still used such names would meet one of these links.
        links.push_back(
            dir / (".s0_WATERMARKED.wav." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".merging.wav"));
        fs::create_symlink(dir / "victim.txt", links.back());
    }
    const RunResult result = run(paths);
    EXPECT_EQ(result.failed, 0);
    ASSERT_EQ(result.merge.outcome, RenderOutcome::rendered);
    EXPECT_EQ(result.merge.output, dir / "s0_MERGED_WATERMARKED.wav");
    // Replacing a link would leave a plain file at its name, which this catches; writing through
    // it would show in the size of victim.txt instead.
    for (const fs::path& link : links)
        EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing_support::readBytes(dir / "victim.txt").size(), 1u);
    // Two sources, the watermark, victim.txt, four links and the merged file, 9 in all.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2 + 1 + 1 + 4 + 1);
}

TEST_F(RenderRunFixture, CancelledRunDoesNotMergeAndDropsItsIntermediates) {
    settings.merge = true;
    fileRender.setSettings(settings);
    const auto paths = sources(3, 3);
    RenderRun runner(settings, runFeedback, {.workers = 1});
    runFeedback.onBlock = [&](int) {
        // Cancels during the second file, when the first one's intermediate is already finished.
        // That one must go too, not just the file being written.
        if (runFeedback.begun.size() == 2) runner.cancel();
    };
    const RunResult result = runner.run(paths);
    EXPECT_TRUE(result.cancelled);
    // A merge that never began reads as sourceFailed; `cancelled` is the outcome of one that was
    // stopped while writing.
    EXPECT_EQ(result.merge.outcome, RenderOutcome::sourceFailed);
    EXPECT_TRUE(result.createdFiles.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3 + 1);
}

TEST_F(RenderRunFixture, MergeOnlyTakesTheSources) {
    settings.merge = true;
    settings.insertWatermark = false;
    fileRender.setSettings(settings);
    const RunResult result = run(sources(2, 1));
    ASSERT_EQ(result.merge.outcome, RenderOutcome::rendered);
    EXPECT_EQ(result.merge.output, dir / "s0_MERGED.wav");
    EXPECT_EQ(result.createdFiles, std::vector<std::string> {dir / "s0_MERGED.wav"});
    // Merging the sources directly renders no file of its own, so no file is reported as begun.
    EXPECT_TRUE(runFeedback.begun.empty());
}

// Cancel with what was made kept: the output each worker is writing is finished where it
// stopped, a complete file of its format under its own name, with its source's tags, as
// long as the blocks it was given. Without, nothing of them is left. The sources stay.
TEST_F(RenderRunFixture, CancelKeepsEachCutShortOutputCompleteOrNothing) {
    const struct {
        OutputFormat format;
        const char* extension;
        long long tolerance;  // frames: an MP3 decoder may trim its padding within one frame
    } formats[] = {{OutputFormat::wav, "wav", 0},
                   {OutputFormat::aiff, "aiff", 0},
                   {OutputFormat::mp3, "mp3", 1152},
                   {OutputFormat::ogg, "ogg", 0}};
    constexpr int workers = 3;
    // Three different lengths, so an output that was given another worker's block count would be
    // noticed.
    const int targets[workers] = {40, 70, 100};  // blocks each worker writes before the cancel
    // Long sources, so that no worker runs out of audio before its target; one that did would
    // never arrive, and the others would wait for it without end.
    const auto paths = sources(workers, 30);
    std::vector<std::vector<std::byte>> sourceBytes;
    for (const std::string& path : paths) {
        std::string reason;
        // The title is the source's own stem, which lets an output be traced back to its source by
        // tag alone, whichever worker rendered it.
        ASSERT_TRUE(audio::writeTags(path, audio::EncoderFormat::wav,
                                     {{{"TITLE", {fs::path(path).stem().string()}}}, {}}, reason))
            << reason;
        // Read after the tag is written, so the comparison at the end covers what the runs did and
        // not this preparation.
        sourceBytes.push_back(testing_support::readBytes(path));
    }
    for (const auto& format : formats) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(format.extension) + (keep ? ", kept" : ", dropped"));
            settings.outputFormat = format.format;
            settings.sameDirectory = false;
            // A folder for each format and each choice of keeping, so the entry counts below see
            // one run's files alone.
            settings.outputDirectory = dir / (std::string("out-") + format.extension + (keep ? "-kept" : "-dropped"));
            fs::create_directory(settings.outputDirectory);
            runFeedback.destinations.clear();
            int blocks[workers] = {};  // each counted by its own worker only
            std::atomic<int> arrived {0};
            std::atomic<bool> released {false};
            RenderRun runner(settings, runFeedback, {.workers = workers});
            // Every worker waits at its target until all are there; the last one cancels.
            runFeedback.onBlock = [&](int slot) {
                // Passes through blocks before the target and after it; exactly one call per
                // worker gets past this line.
                if (++blocks[slot] != targets[slot]) return;
                if (++arrived == workers) {
                    // The cancel has to come before the release. The other way round, a waiting
                    // worker could go on and write another block, and the lengths below would no
                    // longer be exact.
                    runner.cancel(keep);
                    released = true;
                }
                // The last worker to arrive finds this already true and goes straight on; the
                // others stay within their target block until the cancel is in place.
                while (!released)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            const RunResult result = runner.run(paths);
            EXPECT_TRUE(result.cancelled);
            EXPECT_TRUE(result.rendered.empty());
            EXPECT_EQ(result.failed, 0);
            EXPECT_TRUE(runFeedback.errors.empty());
            if (!keep) {
                EXPECT_TRUE(result.cutShort.empty());
                EXPECT_TRUE(result.createdFiles.empty());
                EXPECT_EQ(entriesIn(settings.outputDirectory), 0);
                continue;
            }
            EXPECT_EQ(result.cutShort.size(), std::size_t {workers});
            EXPECT_EQ(result.createdFiles.size(), std::size_t {workers});
            EXPECT_EQ(entriesIn(settings.outputDirectory), workers);  // no temporary beside them
            for (int slot = 0; slot < workers; ++slot) {
                // Which worker took which source is not fixed, so the output is looked up by slot,
                // the same key as its block target.
                const std::string output = runFeedback.destinations[slot];
                SCOPED_TRACE(output);
                // The block whose callback asked for the cancel counts as written: a target of 40
                // gives 40 whole blocks, not 39.
                const long long frames = targets[slot] * framesPerBlock;
                const testing_support::ReadBack back = readBack(output);
                ASSERT_TRUE(back.ok);
                EXPECT_NEAR(static_cast<double>(back.frames), static_cast<double>(frames),
                            static_cast<double>(format.tolerance));
                if (format.format == OutputFormat::wav) {
                    // 16-bit stereo takes 4 bytes a frame, so the chunk must hold exactly the
                    // blocks given, with a header that agrees.
                    EXPECT_EQ(sampleChunkSize(output), frames * 4);
                } else if (format.format == OutputFormat::aiff) {
                    // An SSND chunk starts with two four-byte fields, offset and block size, which
                    // its size includes; hence 8 bytes more than the samples.
                    EXPECT_EQ(sampleChunkSize(output), 8 + frames * 4);
                }
                const std::string title = tagOf(output, "TITLE");
                // Ties name and tag together: the output tagged "s1" must be s1_WATERMARKED with
                // the format's extension, so tags can't have been swapped between workers.
                EXPECT_EQ(fs::path(output).filename().string(), title + "_WATERMARKED." + format.extension);
                EXPECT_NE(std::find(result.createdFiles.begin(), result.createdFiles.end(), output),
                          result.createdFiles.end());
                EXPECT_NE(
                    std::find_if(result.cutShort.begin(), result.cutShort.end(),
                                 [&](const std::string& note) { return note.starts_with(output + ": cut short at "); }),
                    result.cutShort.end());
            }
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(testing_support::readBytes(paths[i]), sourceBytes[i]);
}

// A cut-short output goes only where no file has its name: an earlier output there, or a
// link, stays as it was; the output is said not to be kept, and no temporary is left.
TEST_F(RenderRunFixture, CutShortOutputNeverTakesTheNameOfAnotherFile) {
    const auto paths = sources(1, 10);
    const fs::path output = dir / "s0_WATERMARKED.wav";
    const std::vector<std::byte> earlier(100, std::byte {'e'});
    const struct {
        const char* what;
        bool link;
    } cases[] = {{"an earlier output", false}, {"a link to a missing file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the first case's file before the second plants its link. On a link this removes
        // the link itself, and a missing file is no error.
        fs::remove(output);
        if (c.link)
            fs::create_symlink(dir / "victim.wav", output);
        else
            testing_support::writeBytes(output, earlier);
        runFeedback.errors.clear();
        RenderRun runner(settings, runFeedback, {.workers = 1});
        runFeedback.onBlock = [&](int) { runner.cancel(true); };
        const RunResult result = runner.run(paths);
        EXPECT_TRUE(result.cancelled);
        EXPECT_TRUE(result.cutShort.empty());
        EXPECT_TRUE(result.createdFiles.empty());
        // The refusal is reported as an output error with the output's path, once, while the
        // result lists nothing as cut short or created.
        EXPECT_EQ(runFeedback.errors, std::vector<std::string> {output});
        EXPECT_EQ(fs::is_symlink(output), c.link);
        if (c.link) {
            // Looks at the name itself without following links. Had the output been written
            // through the link, victim.wav would now be there.
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "victim.wav")));
        } else {
            EXPECT_EQ(testing_support::readBytes(output), earlier);
        }
        EXPECT_EQ(entriesIn(dir.path()), 1 + 1 + 1);  // source, watermark, the planted file
    }
}

// A merge cancelled while it writes, after watermarking or of the sources themselves:
// kept, the merged file is complete and as long as the blocks it was given; dropped,
// nothing is left. The intermediates go either way.
TEST_F(RenderRunFixture, CutShortMergeIsKeptCompleteOrNothing) {
    const auto paths = sources(2, 10);
    constexpr int mergeBlocks = 150;
    for (const bool watermarked : {true, false}) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::string(watermarked ? "watermarked" : "sources") + (keep ? ", kept" : ", dropped"));
            // RenderRun takes the settings directly, so they need no setSettings on fileRender
            // here.
            settings.merge = true;
            settings.mergeGap = 1;
            settings.insertWatermark = watermarked;
            // Still true from the round before; left so, the blocks of the watermarking workers
            // would count as the merge's and bring the cancel too early.
            runFeedback.merging = false;
            int blocks = 0;  // counted on the merge's thread only
            RenderRun runner(settings, runFeedback, {.workers = 2});
            runFeedback.onBlock = [&](int) {
                // The flag is tested first, so blocks rendered before the merge neither raise the
                // count nor touch it from a worker's thread.
                if (runFeedback.merging && ++blocks == mergeBlocks) runner.cancel(keep);
            };
            const RunResult result = runner.run(paths);
            const fs::path output = dir / (watermarked ? "s0_MERGED_WATERMARKED.wav" : "s0_MERGED.wav");
            EXPECT_TRUE(result.cancelled);
            // Had the merge gone on for even one block after the cancel, the count would be 151.
            EXPECT_EQ(blocks, mergeBlocks);
            if (keep) {
                EXPECT_EQ(result.merge.outcome, RenderOutcome::cutShort);
                EXPECT_EQ(result.merge.output, output);
                EXPECT_EQ(result.createdFiles, std::vector<std::string> {output});
                EXPECT_EQ(result.cutShort.size(), 1u);
                EXPECT_EQ(readBack(output).frames, mergeBlocks * framesPerBlock);
                EXPECT_EQ(sampleChunkSize(output), mergeBlocks * framesPerBlock * 4);
                // Two sources, the watermark and the merged file; in the watermarked round this
                // also shows that the intermediates are gone.
                EXPECT_EQ(entriesIn(dir.path()), 2 + 1 + 1);
            } else {
                EXPECT_EQ(result.merge.outcome, RenderOutcome::cancelled);
                EXPECT_TRUE(result.merge.output.empty());
                EXPECT_TRUE(result.createdFiles.empty());
                EXPECT_EQ(entriesIn(dir.path()), 2 + 1);
            }
            // A kept output would otherwise still hold its name in the next round, which must find
            // it free and counts the folder's entries. After a dropped one there is nothing to
            // remove.
            fs::remove(output);
        }
    }
}

}  // namespace
