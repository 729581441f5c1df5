// SPDX-License-Identifier: GPL-3.0-or-later
// Renders and merges in a folder shared with others: another container's sweep during a
// merge, and another user swapping a temporary for a link during an encode.
#include "audio/tags.h"
#include "engine/render_run.h"
#include "file_render_fixture.h"
#include "files/temporary_sweep.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace engine;
using testing_support::readBack;
using testing_support::readBytes;
using testing_support::writeTone;
namespace fs = std::filesystem;

// Runs `job` in a child process and waits for it; its exit status, or -1 when it did not
// exit.
template <typename Job> int inChild(Job job) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(job());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct MergeFeedback : RunFeedback {
    std::function<void()> onMergeBegun;
    void fileBegun(int, int, int, const std::string&) override { }
    void errorBox(int, const std::string&, const std::string&, int) override { }
    void message(int, const std::string&) override { }
    void outputError(int, const std::string&, const std::string&) override { }
    void destination(int, const std::string&) override { }
    void fileProgress(int, int) override { }
    void mergeBegun() override {
        if (onMergeBegun) onMergeBegun();
    }
};

struct SharedFolderFixture : enginetest::FileRenderFixture {
    SharedFolderFixture() : FileRenderFixture(3) { }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadWatermark(0.5, 44100, 2)); }
};

// A container on the same machine (its own process and mount namespaces, its own /proc)
// sweeps the folder while a merge is about to read its intermediates: this run's process
// numbers mean nothing there, and the merge stays whole.
TEST_F(SharedFolderFixture, AnotherContainersSweepDuringAMergeLeavesItWhole) {
    settings.merge = true;
    settings.mergeGap = 1;
    std::vector<std::string> sources;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        sources.push_back(dir / name);
        ASSERT_TRUE(writeTone(sources.back(), 2));
    }
    const auto sweepInAnotherContainer = [&] {
        return inChild([&] {
            if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return 2;
            return inChild([&] {
                if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("proc", "/proc", "proc", 0, nullptr) != 0)
                    return 2;
                files::forgetSweptFolders();
                files::removeStaleTemporaries(dir.path());
                return 0;
            });
        });
    };
    if (sweepInAnotherContainer() == 2) GTEST_SKIP() << "no namespaces for a container here";

    MergeFeedback feedback;
    int swept = -1;
    feedback.onMergeBegun = [&] { swept = sweepInAnotherContainer(); };
    RenderRun run(settings, feedback, {.workers = 2});
    const RunResult result = run.run(sources);
    EXPECT_EQ(swept, 0);
    EXPECT_EQ(result.failed, 0);
    ASSERT_EQ(result.merge.outcome, RenderOutcome::rendered);
    EXPECT_NEAR(readBack(result.merge.output).seconds(), 2 + 1 + 2 + 1 + 2 + 2, 0.01);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3 + 1 + 1);
}

// Where the file system has no unnamed files, another user of a shared folder swaps the
// temporary (or the folder it is in) for a link during the encode: the tags never reach the
// link's file, and the output is a regular file with its tags.
TEST_F(SharedFolderFixture, ATemporarySwappedByAnotherUserDuringTheEncodeGoesNowhere) {
    constexpr uid_t otherUser = 65534;
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    fs::permissions(dir.path(), fs::perms::all);  // a folder everybody may write, as shares are
    const fs::path source = dir / "song.wav";
    ASSERT_TRUE(writeTone(source, 3));
    std::string reason;
    ASSERT_TRUE(audio::writeTags(source.string(), audio::EncoderFormat::wav, {{{"TITLE", {"Song"}}}, {}}, reason))
        << reason;
    const fs::path victim = dir / "master.wav";
    ASSERT_TRUE(writeTone(victim, 1));
    const auto victimBytes = readBytes(victim);
    const std::set<std::string> ours {"wm.wav", "song.wav", "master.wav"};

    // As another user: every temporary-looking entry is replaced by a link to the victim,
    // and a folder by one of the attacker's with such links in it.
    const auto swap = [&] {
        return inChild([&] {
            if (::setgid(otherUser) != 0 || ::setuid(otherUser) != 0) return 2;
            for (const auto& entry : fs::directory_iterator(dir.path())) {
                const std::string name = entry.path().filename().string();
                if (ours.contains(name)) continue;
                std::error_code ec;
                if (entry.is_directory(ec)) {
                    fs::rename(entry.path(), dir / ("moved-" + name), ec);
                    fs::create_directory(entry.path(), ec);
                    for (int n = 0; n < 4; ++n)
                        fs::create_symlink(victim, entry.path() / (std::to_string(n) + ".wav"), ec);
                } else {
                    fs::remove(entry.path(), ec);
                    fs::create_symlink(victim, entry.path(), ec);
                }
            }
            return 0;
        });
    };
    settings.outputFormat = OutputFormat::wav;
    fileRender.setSettings(settings);
    fileRender.deriveOutputChannels();
    fileRender.deriveOutputRate();
    fileRender.encoder().setTemporaryKind(files::TemporaryKind::named);
    int swapped = -1;
    feedback.onBlock = [&] {
        if (feedback.blocks == 3) swapped = swap();
    };
    EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
    EXPECT_EQ(swapped, 0);
    EXPECT_TRUE(readBytes(victim) == victimBytes) << "the link's file was written";
    const fs::path out = dir / "song_WATERMARKED.wav";
    ASSERT_FALSE(fs::is_symlink(out));
    EXPECT_NEAR(readBack(out).seconds(), 3, 0.01);
    std::vector<std::string> notes;
    const audio::TrackTags tags = audio::readTags(out, notes);
    ASSERT_EQ(tags.fields.size(), 1u);
    EXPECT_EQ(tags.fields[0].second.front(), "Song");
}

}  // namespace
