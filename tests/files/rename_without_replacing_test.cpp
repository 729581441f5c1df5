// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming to a name that must be free: taken by a file or a link, nothing moves; the
// same for the way of file systems without rename-without-replace or hard links.
#include "files/rename_without_replacing.h"
#include "files_helpers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace files;
using namespace files_testing;
namespace fs = std::filesystem;

using Rename = bool (*)(int, const std::string&, int, const std::string&);

TEST(RenameWithoutReplacing, EitherWayTakesOnlyAFreeName) {
    const std::pair<const char*, Rename> ways[] {{"rename without replacing", renameWithoutReplacing},
                                                 {"rename over a claimed name", renameOverClaimedName}};
    for (const auto& [way, rename] : ways) {
        SCOPED_TRACE(way);
        testing_support::TempDir dir;
        std::ofstream(dir / "made.wav") << "made";
        std::ofstream(dir / "taken.wav") << "taken";
        { std::ofstream empty(dir / "empty.wav"); }  // a user's empty file is no claim of ours
        fs::create_symlink(dir / "nowhere", dir / "dangling.wav");
        for (const char* name : {"taken.wav", "empty.wav", "dangling.wav"}) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(rename(AT_FDCWD, dir / "made.wav", AT_FDCWD, dir / name));
            EXPECT_EQ(errno, EEXIST);
        }
        EXPECT_FALSE(rename(AT_FDCWD, dir / "missing.wav", AT_FDCWD, dir / "free.wav"));
        EXPECT_EQ(textOf(dir / "made.wav"), "made");
        EXPECT_EQ(textOf(dir / "taken.wav"), "taken");
        EXPECT_EQ(fs::file_size(dir / "empty.wav"), 0u);
        EXPECT_TRUE(fs::is_symlink(dir / "dangling.wav"));
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"dangling.wav", "empty.wav", "made.wav", "taken.wav"}));

        EXPECT_TRUE(rename(AT_FDCWD, dir / "made.wav", AT_FDCWD, dir / "free.wav"));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"dangling.wav", "empty.wav", "free.wav", "taken.wav"}));
        EXPECT_EQ(textOf(dir / "free.wav"), "made");
    }
}

// A rename that fails after the claim (here: into a folder on another file system) takes
// the claim back and leaves the file where it was.
TEST(RenameWithoutReplacing, AFailedRenameOverAClaimTakesTheClaimBack) {
    testing_support::TempDir dir;
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system at hand";
    std::ofstream(dir / "made.wav") << "made";
    const fs::path elsewhere = fs::path("/dev/shm") / ("claim-" + std::to_string(::getpid()) + ".wav");
    struct stat here { };
    struct stat there { };
    ::stat(dir.path().c_str(), &here);
    ::stat("/dev/shm", &there);
    if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";
    EXPECT_FALSE(renameOverClaimedName(AT_FDCWD, dir / "made.wav", AT_FDCWD, elsewhere));
    EXPECT_EQ(errno, EXDEV);
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(textOf(dir / "made.wav"), "made");
}

}  // namespace
