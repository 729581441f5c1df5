// The sweep of what killed runs left: only our names, of gone processes, unlocked, no links.
#include "files/temporary_file.h"
#include "files/temporary_sweep.h"
#include "files_helpers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace files;
using namespace files_testing;
using testing_support::TempDir;
namespace fs = std::filesystem;

// A run's first sweep of a folder removes what gone processes left there; a live process's
// file, a locked one (a writer on another machine), a link and other names stay. Making a
// temporary sweeps nothing by itself: settings saves go to folders of the user's files.
TEST(TemporarySweep, FirstSweepOfARunRemovesStaleOnesOfGoneProcesses) {
    TempDir dir;
    const std::string gone = std::to_string(goneProcess());
    const std::string self = std::to_string(::getpid());
    const std::vector<std::string> stale {"a.wav." + gone + "-0.part", "a.mp3." + gone + "-0123456789abcdef.part",
                                          ".a_WATERMARKED.wav." + gone + "-2.merging.wav"};
    const std::vector<std::string> kept {"a.wav." + self + "-0.part",    "a.wav." + gone + "-0.part.bak",
                                         "a.wav." + gone + "-zz.part",   "locked.wav." + gone + "-1.part",
                                         "link.wav." + gone + "-1.part", "victim.txt"};
    for (const std::string& name : stale)
        std::ofstream(dir / name) << "stale";
    for (const std::string& name : kept)
        if (!name.starts_with("link")) std::ofstream(dir / name) << "keep";
    fs::create_symlink(dir / "victim.txt", dir / ("link.wav." + gone + "-1.part"));
    const int locked = ::open((dir / ("locked.wav." + gone + "-1.part")).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    forgetSweptFolders();
    for (const TemporaryKind kind : {TemporaryKind::unnamed, TemporaryKind::named}) {
        std::string reason;
        EXPECT_TRUE(TemporaryFile::create(dir / "out.wav", reason, kind)) << reason;
    }
    EXPECT_EQ(namesIn(dir.path()).size(), stale.size() + kept.size());
    removeStaleTemporariesOncePerRun(dir.path());
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>(kept.begin(), kept.end()));
    EXPECT_EQ(textOf(dir / "victim.txt"), "keep");

    // Once per folder per run: a later stale file waits for the next run.
    std::ofstream(dir / stale[0]) << "stale";
    removeStaleTemporariesOncePerRun(dir.path());
    EXPECT_TRUE(fs::exists(dir / stale[0]));
    forgetSweptFolders();
    removeStaleTemporariesOncePerRun(dir.path());
    EXPECT_FALSE(fs::exists(dir / stale[0]));

    // Asked for directly, the sweep needs no run.
    std::ofstream(dir / stale[1]) << "stale";
    removeStaleTemporaries(dir.path());
    EXPECT_FALSE(fs::exists(dir / stale[1]));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>(kept.begin(), kept.end()));
    ::close(locked);
}

}  // namespace
