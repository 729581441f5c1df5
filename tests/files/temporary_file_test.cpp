// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary files: put in place whole or not at all, never through a link, with the
// replaced file's mode when asked, and what a full disk, a kill or a second process leaves.
#include "files/temporary_file.h"
#include "files/temporary_names.h"
#include "files/temporary_sweep.h"
#include "files_helpers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace files;
using namespace files_testing;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Drives temporaries through create, write and putInPlace on real folders, and judges each outcome
// by the names, bytes and modes left behind. Most tests run once for each entry of bothKinds, so
// both kinds must end alike even where only one shows in the folder while it is open. created()
// does the first two steps and hands the open temporary to the test, which places it or lets it go
// out of scope. Some tests change state of the whole process (the umask, the file-size limit, a
// signal handler, the sweep's record of folders), and two fork processes that save until killed or
// done.
constexpr TemporaryKind bothKinds[] = {TemporaryKind::unnamed, TemporaryKind::named};
const char* nameOf(TemporaryKind kind) { return kind == TemporaryKind::unnamed ? "unnamed" : "named"; }

// Creates the temporary for `target` and writes `bytes` to it, leaving the placing to the caller.
// A failed create throws, because there is nothing to return and gtest's ASSERT macros do not work
// in a function with a result. A failed write is recorded as a test failure, but the temporary is
// still returned.
TemporaryFile created(const fs::path& target, TemporaryKind kind, std::string_view bytes) {
    std::string reason;
    std::optional<TemporaryFile> temporary = TemporaryFile::create(target, reason, kind);
    EXPECT_TRUE(temporary) << reason;
    if (!temporary) throw std::runtime_error(reason);
    EXPECT_TRUE(temporary->write(bytes, reason)) << reason;
    // The optional is destroyed on return, so the move must pass on ownership of the file;
    // otherwise the temporary would be gone before the caller could place it.
    return std::move(*temporary);
}

// Uses lstat, so a link reports its own mode and not its target's. The mask 07777 drops the file
// type but keeps setuid, setgid and sticky beside the permissions. A path that is missing gives 0,
// as `status` starts zeroed.
mode_t modeOf(const fs::path& path) {
    struct stat status { };
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(TemporaryFile, PutInPlaceWholeOrNotAtAllEitherKind) {
    for (const TemporaryKind kind : bothKinds) {
        SCOPED_TRACE(nameOf(kind));
        TempDir dir;
        const fs::path out = dir / "out.wav";
        std::ofstream(out) << "earlier";
        std::string reason;

        TemporaryFile replacing = created(out, kind, "complete");
        EXPECT_EQ(replacing.kind(), kind);
        EXPECT_EQ(textOf(replacing.path()), "complete");  // the path reopens it (tags are written so)
        // A named temporary adds one entry beside out.wav, which makes two; an unnamed one leaves
        // out.wav alone in the listing.
        EXPECT_EQ(namesIn(dir.path()).size(), kind == TemporaryKind::named ? 2u : 1u);
        ASSERT_TRUE(replacing.putInPlace({.placement = Placement::replace}, reason)) << reason;
        EXPECT_EQ(textOf(out), "complete");
        // `replacing` is still in scope here, so placing alone must clear away whatever a named
        // temporary had added.
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string> {"out.wav"});

        // A new file never replaces one, nor writes through a link: the temporary goes.
        std::ofstream(dir / "victim.txt") << "precious";
        fs::create_symlink(dir / "victim.txt", dir / "link.wav");
        // Each `exclusive` is destroyed at the end of its pass, after the refusal, so the listing
        // below also shows that a refused temporary cleans up after itself.
        for (const char* taken : {"out.wav", "link.wav"}) {
            TemporaryFile exclusive = created(dir / taken, kind, "new");
            EXPECT_FALSE(exclusive.putInPlace({.placement = Placement::createNew}, reason));
            EXPECT_FALSE(reason.empty());
        }
        EXPECT_EQ(textOf(out), "complete");
        EXPECT_EQ(textOf(dir / "victim.txt"), "precious");
        EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"link.wav", "out.wav", "victim.txt"}));

        ASSERT_TRUE(created(dir / "fresh.wav", kind, "fresh").putInPlace({.placement = Placement::createNew}, reason))
            << reason;
        EXPECT_EQ(textOf(dir / "fresh.wav"), "fresh");
        { TemporaryFile dropped = created(dir / "dropped.wav", kind, "unfinished"); }
        // `dropped` left its scope without being placed, so neither dropped.wav nor a temporary
        // may appear; fresh.wav is the only new name.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"fresh.wav", "link.wav", "out.wav", "victim.txt"}));
    }
}

// A link at the final name is replaced, never written through; a folder that is a link is
// followed (an output folder may well be one) and nothing beside the target is touched.
TEST(TemporaryFile, ALinkAtTheTargetIsReplacedAndALinkedFolderFollowed) {
    for (const TemporaryKind kind : bothKinds) {
        SCOPED_TRACE(nameOf(kind));
        TempDir dir;
        std::ofstream(dir / "victim.txt") << "precious";
        fs::create_symlink(dir / "victim.txt", dir / "out.wav");
        fs::create_directory(dir / "real");
        fs::create_directory_symlink(dir / "real", dir / "linked");
        std::string reason;
        ASSERT_TRUE(created(dir / "out.wav", kind, "new").putInPlace({.placement = Placement::replace}, reason))
            << reason;
        EXPECT_FALSE(fs::is_symlink(dir / "out.wav"));
        EXPECT_EQ(textOf(dir / "out.wav"), "new");
        EXPECT_EQ(textOf(dir / "victim.txt"), "precious");

        // createNew succeeds although out.wav exists in `dir`: the name that must be free is the
        // one inside `real`, reached through the link.
        ASSERT_TRUE(
            created(dir / "linked" / "out.wav", kind, "inside").putInPlace({.placement = Placement::createNew}, reason))
            << reason;
        EXPECT_EQ(textOf(dir / "real" / "out.wav"), "inside");
        EXPECT_TRUE(fs::is_symlink(dir / "linked"));
        EXPECT_EQ(namesIn(dir / "real"), std::set<std::string> {"out.wav"});
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"linked", "out.wav", "real", "victim.txt"}));
    }
}

// Someone who can write the folder swaps a named temporary for a link before it is
// placed: the link is neither placed nor followed nor removed, and the target stays.
TEST(TemporaryFile, ANamedTemporarySwappedForALinkIsNotPlacedNorRemoved) {
    // Only the named kind is tried, since an unnamed temporary has no name in the folder that
    // could be swapped.
    for (const Placement placement : {Placement::replace, Placement::createNew}) {
        TempDir dir;
        std::ofstream(dir / "victim.txt") << "precious";
        std::ofstream(dir / "out.wav") << "earlier";
        TemporaryFile swapped = created(dir / "out.wav", TemporaryKind::named, "new");
        const fs::path name = swapped.path();
        // The temporary is still open while its name is taken away and given to a link, so
        // putInPlace has to notice that the name no longer leads to the file it wrote.
        fs::remove(name);
        fs::create_symlink(dir / "victim.txt", name);
        std::string reason;
        EXPECT_FALSE(swapped.putInPlace({.placement = placement}, reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(fs::is_symlink(name));
        EXPECT_EQ(textOf(dir / "victim.txt"), "precious");
        EXPECT_EQ(textOf(dir / "out.wav"), "earlier");
        // The three entries are victim.txt, out.wav and the one that leads to the swapped link,
        // which stays because the link does.
        EXPECT_EQ(namesIn(dir.path()).size(), 3u);
    }
}

TEST(TemporaryFile, MissingFolderIsAReasonNotATemporary) {
    TempDir dir;
    std::string reason;
    EXPECT_FALSE(TemporaryFile::create(dir / "none/out.wav", reason));
    EXPECT_FALSE(reason.empty());
    // create must not make the missing parent folder on its way to failing.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// Asked to, a replacement takes the mode of the regular file it replaces (through a link,
// the file the user sees at that name); otherwise, and for a new file, 0666 less the umask.
TEST(TemporaryFile, AReplacedFileKeepsItsModeOnlyWhenAsked) {
    // With umask 027 a new file gets 0666 less 027, which is 0640. The kept mode 0604 cannot come
    // about by chance: the umask would cut it to 0600, so it has to be set explicitly after
    // creation.
    const mode_t previousUmask = ::umask(027);
    struct Case {
        const char* name;
        bool keepReplacedMode;
        mode_t expected;
    };
    const Case cases[] {
        {"private file kept", true, 0604},
        {"private file not kept", false, 0640},
        {"new file", true, 0640},
        {"link to a private file", true, 0604},
    };
    for (const TemporaryKind kind : bothKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", " + c.name);
            TempDir dir;
            const fs::path target = dir / "settings.ini";
            const fs::path linked = dir / "linked.ini";
            const std::string name = c.name;
            // The start of the case's name picks the setup: "private" writes the target itself,
            // "link" makes the target a link to linked.ini, and "new file" matches neither and
            // leaves the target missing. Rewording a case can therefore change what it tests.
            if (name.starts_with("private")) {
                std::ofstream(target) << "old";
                ::chmod(target.c_str(), 0604);
            } else if (name.starts_with("link")) {
                std::ofstream(linked) << "old";
                ::chmod(linked.c_str(), 0604);
                fs::create_symlink(linked, target);
            }
            std::string reason;
            ASSERT_TRUE(
                created(target, kind, "new")
                    .putInPlace(
                        {.placement = Placement::replace, .syncFirst = true, .keepReplacedMode = c.keepReplacedMode},
                        reason))
                << reason;
            EXPECT_EQ(textOf(target), "new");
            // modeOf does not follow links, so in the link case this reads the new file that took
            // the link's place.
            EXPECT_EQ(modeOf(target), c.expected);
            // linked.ini exists only in the link case; its mode was copied to the new file, but
            // its own bytes and mode must stay.
            if (fs::exists(linked)) {
                EXPECT_EQ(textOf(linked), "old");
                EXPECT_EQ(modeOf(linked), 0604u);
            }
        }
    }
    ::umask(previousUmask);
}

// A save whose write stops halfway (the temporary is dropped) leaves the old file whole.
TEST(TemporaryFile, AFailedSaveLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const fs::path target = dir / "settings.ini";
    std::ofstream(target) << "old content";
    const PlaceOptions save {.placement = Placement::replace, .syncFirst = true, .keepReplacedMode = true};
    for (const TemporaryKind kind : bothKinds) {
        SCOPED_TRACE(nameOf(kind));
        { TemporaryFile halfWritten = created(target, kind, "new cont"); }
        EXPECT_EQ(textOf(target), "old content");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string> {"settings.ini"});
    }
    std::string reason;
    // A full save after both dropped ones shows that they left nothing in the way of the next.
    EXPECT_TRUE(created(target, TemporaryKind::unnamed, "new").putInPlace(save, reason)) << reason;
    EXPECT_EQ(textOf(target), "new");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string> {"settings.ini"});
}

// A full disk (a file-size limit stands in for one) fails the write with a reason; the old
// file stays and no temporary does.
TEST(TemporaryFile, AFullDiskFailsTheWriteAndLeavesTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "out.wav";
    std::ofstream(target) << "earlier";
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the file-size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that can be reported as a reason.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered, so the process may raise it again without privileges. The
    // write below asks for 64 KiB against these 4096 bytes.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<std::string> reasons;
    for (const TemporaryKind kind : bothKinds) {
        std::string reason;
        std::optional<TemporaryFile> temporary = TemporaryFile::create(target, reason, kind);
        // Reasons are only collected here and judged once the limit is lifted, because it also
        // binds any other regular file this process writes, such as a redirected test log.
        if (temporary && !temporary->write(std::string(64 * 1024, 'x'), reason)) reasons.push_back(reason);
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    // One reason for each kind: a create that failed or a write that went through would add none
    // and show up as a smaller count.
    ASSERT_EQ(reasons.size(), 2u);
    for (const std::string& reason : reasons)
        EXPECT_FALSE(reason.empty());
    EXPECT_EQ(textOf(target), "earlier");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string> {"out.wav"});
}

TEST(TemporaryFile, AnUnwritableFolderIsAReasonNotAFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    TempDir dir;
    fs::create_directory(dir / "locked");
    std::ofstream(dir / "locked" / "out.wav") << "earlier";
    // Read and search permission let the test's files be listed and reached, but without write
    // permission no entry can be added to the folder.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    for (const TemporaryKind kind : bothKinds) {
        SCOPED_TRACE(nameOf(kind));
        std::string reason;
        EXPECT_FALSE(TemporaryFile::create(dir / "locked" / "out.wav", reason, kind));
        EXPECT_FALSE(reason.empty());
    }
    // Write permission has to return before the folder can be emptied at the end of the test.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(namesIn(dir / "locked"), std::set<std::string> {"out.wav"});
    EXPECT_EQ(textOf(dir / "locked" / "out.wav"), "earlier");
}

// A process killed at any moment of its saves leaves the target whole (old or new), and
// nothing beside it but its private folders, which the next run's sweep removes.
TEST(TemporaryFile, AKillAtAnyStepLeavesAWholeFileAndNothingTheSweepMisses) {
    // Each content is one letter repeated 65536 times, so a cut or mixed file matches neither of
    // them, nor "old".
    const std::string contents[] {std::string(64 * 1024, 'a'), std::string(64 * 1024, 'b')};
    // The fixed seed repeats the same series of delays in each run, though where a kill lands
    // still depends on scheduling.
    std::mt19937 random(7);
    for (const TemporaryKind kind : bothKinds) {
        SCOPED_TRACE(nameOf(kind));
        TempDir dir;
        const fs::path target = dir / "settings.ini";
        std::ofstream(target) << "old";
        // Rounds share one folder, so what killed children leave piles up until the single sweep
        // after the last round.
        for (int round = 0; round < 40; ++round) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::write(ready[1], "r", 1);
                // The child saves without end, switching between the two contents, and leaves only
                // by the kill or, when a step fails, by _exit, which keeps it from running the
                // rest of the test.
                for (int n = 0;; ++n) {
                    std::string reason;
                    std::optional<TemporaryFile> temporary = TemporaryFile::create(target, reason, kind);
                    if (!temporary || !temporary->write(contents[n % 2], reason)
                        || !temporary->putInPlace({.keepReplacedMode = true}, reason))
                        ::_exit(1);
                }
            }
            char byte;
            // Waits for the child's byte, so the delay of 0 to 2999 microseconds is counted from a
            // child that is already running.
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(ready[0]);
            ::close(ready[1]);
            // A child that ended through _exit(1) had a save fail before the kill reached it,
            // which is a failure of its own and not a leftover to examine.
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process failed by itself";

            const std::string text = textOf(target);
            EXPECT_TRUE(text == "old" || text == contents[0] || text == contents[1]) << text.size();
            for (const std::string& name : namesIn(dir.path()))
                EXPECT_TRUE(name == "settings.ini" || isPrivateFolderName(name)) << name;
        }
        // Without this, a folder already swept in this run would be skipped. The children have all
        // been waited for, so the makers their folders record no longer run.
        forgetSweptFolders();
        removeStaleTemporariesOncePerRun(dir.path());
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string> {"settings.ini"});
    }
}

// Two processes saving in one folder, each sweeping before every temporary: neither
// removes the other's live temporary, every save succeeds, and only the targets stay.
TEST(TemporaryFile, TwoProcessesInOneFolderLeaveEachOthersTemporariesAlone) {
    for (const TemporaryKind kind : bothKinds) {
        SCOPED_TRACE(nameOf(kind));
        TempDir dir;
        // Returns 0 after 200 saves, two targets in each of 100 turns, or 1 at the first failure.
        // The result becomes the child's exit status, the one way its outcome reaches the parent.
        auto saveOften = [&](char mark) {
            for (int n = 0; n < 100; ++n) {
                // Both processes fight over shared.ini, while a.ini or b.ini belongs to one of
                // them alone.
                for (const fs::path& target : {dir / "shared.ini", dir / (std::string(1, mark) + ".ini")}) {
                    forgetSweptFolders();
                    removeStaleTemporariesOncePerRun(dir.path());
                    std::string reason;
                    std::optional<TemporaryFile> temporary = TemporaryFile::create(target, reason, kind);
                    if (!temporary || !temporary->write(std::string(4096, mark), reason)
                        || !temporary->putInPlace({}, reason))
                        return 1;
                }
            }
            return 0;
        };
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            // _exit keeps the child out of the loop, where it would fork again, and out of the
            // checks below.
            if (children[i] == 0) ::_exit(saveOften(i == 0 ? 'a' : 'b'));
        }
        for (const pid_t child : children) {
            // -1 does not read as a normal exit, so a waitpid that fails cannot pass for a
            // successful child.
            int status = -1;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"a.ini", "b.ini", "shared.ini"}));
        const std::string shared = textOf(dir / "shared.ini");
        // Whichever process placed its file last wins, but all 4096 bytes must be from that one
        // process.
        EXPECT_TRUE(shared == std::string(4096, 'a') || shared == std::string(4096, 'b'));
    }
}

}  // namespace
