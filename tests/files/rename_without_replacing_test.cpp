// Renaming to a name that must be free: taken by a file or a link, nothing moves.
#include "files/rename_without_replacing.h"
#include "files_helpers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>

namespace {

using namespace files;
using namespace files_testing;
namespace fs = std::filesystem;

TEST(RenameWithoutReplacing, TakesOnlyAFreeName) {
    testing_support::TempDir dir;
    std::ofstream(dir / "made.wav") << "made";
    std::ofstream(dir / "taken.wav") << "taken";
    fs::create_symlink(dir / "nowhere", dir / "dangling.wav");
    for (const char* name : {"taken.wav", "dangling.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(renameWithoutReplacing(AT_FDCWD, dir / "made.wav", AT_FDCWD, dir / name));
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(textOf(dir / "made.wav"), "made");
    EXPECT_EQ(textOf(dir / "taken.wav"), "taken");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.wav"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    EXPECT_TRUE(renameWithoutReplacing(AT_FDCWD, dir / "made.wav", AT_FDCWD, dir / "free.wav"));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"dangling.wav", "free.wav", "taken.wav"}));
    EXPECT_EQ(textOf(dir / "free.wav"), "made");
}

}  // namespace
