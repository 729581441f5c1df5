// SPDX-License-Identifier: GPL-3.0-or-later
// Private folders and the process identity they record: made private, known as ours,
// removed when empty, and a maker proved gone only where that can be known.
#include "files/private_folder.h"
#include "files/process_identity.h"
#include "files/temporary_names.h"
#include "files_helpers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

using namespace files;
using namespace files_testing;
using testing_support::TempDir;
namespace fs = std::filesystem;

TEST(PrivateFolder, IsMadePrivateWithItsMakerAndGoesWhenEmpty) {
    TempDir dir;
    std::string reason;
    std::optional<PrivateFolder> folder = PrivateFolder::create(dir.path(), reason);
    ASSERT_TRUE(folder) << reason;
    const fs::path path = folder->path();
    EXPECT_EQ(path.parent_path(), dir.path());
    EXPECT_EQ(privateFolderMaker(path.filename().string()), ProcessIdentity::current().text()) << path;
    struct stat status { };
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_NE(folder->newEntryName(".wav"), folder->newEntryName(".wav"));

    folder.reset();
    EXPECT_TRUE(namesIn(dir.path()).empty());

    // Anything left in it keeps the folder, for a sweep to judge later.
    folder = PrivateFolder::create(dir.path(), reason);
    ASSERT_TRUE(folder) << reason;
    const fs::path kept = folder->path();
    std::ofstream(kept / "0.wav") << "left";
    folder.reset();
    EXPECT_EQ(namesIn(kept), std::set<std::string> {"0.wav"});

    EXPECT_FALSE(PrivateFolder::create(dir / "missing", reason));
    EXPECT_FALSE(reason.empty());
}

// Only a maker on this boot and in this process namespace, no longer running, is gone.
TEST(ProcessIdentity, GoneOnlyWhereThatCanBeKnown) {
    const ProcessIdentity self = ProcessIdentity::current();
    ASSERT_FALSE(self.bootId.empty());
    ASSERT_FALSE(self.pidNamespace.empty());
    ASSERT_NE(self.startTime, 0u);
    EXPECT_EQ(ProcessIdentity::parse(self.text())->text(), self.text());

    struct Case {
        const char* what;
        ProcessIdentity maker;
        bool gone;
    };
    ProcessIdentity ended = self;
    ended.pid = goneProcess();
    ProcessIdentity reused = self;  // our number, another start: a process before us
    reused.startTime = self.startTime - 1;
    ProcessIdentity otherMachine = ended;
    otherMachine.bootId = std::string(32, '0');
    ProcessIdentity otherContainer = ended;
    otherContainer.pidNamespace = "1";
    const Case cases[] {
        {"this process", self, false},
        {"an ended process", ended, true},
        {"a reused number", reused, true},
        {"another machine", otherMachine, false},
        {"another container", otherContainer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.maker.provablyGone(self), c.gone);
        const std::optional<ProcessIdentity> read = ProcessIdentity::parse(c.maker.text());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->provablyGone(self), c.gone);
    }
    // What /proc did not tell is no proof: such a maker's text is no identity.
    ProcessIdentity unknownStart = ended;
    unknownStart.startTime = 0;
    ProcessIdentity unknownBoot = ended;
    unknownBoot.bootId.clear();
    const std::string boot(32, 'a');
    for (const std::string& text :
         {unknownStart.text(), unknownBoot.text(), std::string(), boot + "-1-2", boot + "-1-2-3-4", boot + "-1-0-3",
          boot + "-x-2-3", boot + "0-1-2-3", boot + "-1-+2-3", std::string(32, 'A') + "-1-2-3"})
        EXPECT_FALSE(ProcessIdentity::parse(text)) << text;
}

}  // namespace
