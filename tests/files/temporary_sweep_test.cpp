// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep of what killed runs left: only our private folders, of our user, whose maker
// is provably gone, and in them only files of our names; never a user's file or a link.
#include "files/private_folder.h"
#include "files/process_identity.h"
#include "files/temporary_file.h"
#include "files/temporary_names.h"
#include "files/temporary_sweep.h"
#include "files_helpers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

using namespace files;
using namespace files_testing;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Every file under `folder`, links not followed, with its bytes (a link: "-> target").
std::map<std::string, std::string> contentsUnder(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            contents[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            contents[name] = textOf(it->path());
        else
            contents[name] = "folder";
    }
    return contents;
}

// A folder as our private folders are, in `parent`, named for `maker`, with a file of our
// names in it.
fs::path plantFolder(const fs::path& parent, const std::string& maker) {
    const fs::path at = parent / privateFolderName(maker);
    fs::create_directory(at);
    fs::permissions(at, fs::perms::owner_all);
    std::ofstream(at / "0.wav") << "intermediate";
    return at;
}

std::string goneMaker() {
    ProcessIdentity gone = ProcessIdentity::current();
    gone.pid = goneProcess();
    return gone.text();
}

// Files a user may well have named so, however much they look like temporaries of ours
// or of earlier versions, stay byte-identical.
TEST(TemporarySweep, LeavesEveryFileOfAUser) {
    TempDir dir;
    const std::string gone = std::to_string(goneProcess());
    const std::vector<std::string> names {"Interview.2023-12.part",
                                          "Mix.1999-0a.part",
                                          "backup.12345-1.part",
                                          "a.wav." + gone + "-0123456789abcdef.part",
                                          ".a_WATERMARKED.wav." + gone + "-2.merging.wav",
                                          "0.wav"};
    for (const std::string& name : names)
        std::ofstream(dir / name) << name << " of the user";
    fs::create_directory(dir / (".sonoglyph-tmp-0123456789abcdef-" + goneMaker()));  // not quite our name
    std::ofstream(dir / (".sonoglyph-tmp-0123456789abcdef-" + goneMaker()) / "0.wav") << "the user's";
    const auto before = contentsUnder(dir.path());
    removeStaleTemporaries(dir.path());
    forgetSweptFolders();
    removeStaleTemporariesOncePerRun(dir.path());
    EXPECT_EQ(contentsUnder(dir.path()), before);
}

// Which private folders the sweep removes: only what it can prove a gone process of ours
// on this machine made.
TEST(TemporarySweep, RemovesOnlyPrivateFoldersProvablyAbandoned) {
    ProcessIdentity otherMachine = ProcessIdentity::parse(goneMaker()).value();
    otherMachine.bootId = std::string(32, '0');
    ProcessIdentity otherContainer = ProcessIdentity::parse(goneMaker()).value();
    otherContainer.pidNamespace = "1";
    struct Case {
        const char* what;
        std::string record;
        bool removed;
    };
    const Case cases[] {
        {"a gone process's", goneMaker(), true},
        {"this live process's", ProcessIdentity::current().text(), false},
        {"another machine's", otherMachine.text(), false},
        {"another container's", otherContainer.text(), false},
        {"one of a maker unknown", "x-1-2-3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path folder = plantFolder(dir.path(), c.record);
        removeStaleTemporaries(dir.path());
        EXPECT_EQ(fs::exists(folder), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(textOf(folder / "0.wav"), "intermediate");
        }
    }

    // What is not ours keeps an abandoned folder: a user's file, a link, a folder of
    // another user; a link named as our folders are is not followed.
    TempDir dir;
    std::ofstream(dir / "victim.wav") << "precious";
    const fs::path withFile = plantFolder(dir.path(), goneMaker());
    std::ofstream(withFile / "notes.txt") << "user";
    fs::create_symlink(dir / "victim.wav", withFile / "1.wav");
    const fs::path nested = plantFolder(withFile, goneMaker());
    fs::create_directory(dir / "real");
    const fs::path target = plantFolder(dir / "real", goneMaker());
    fs::create_directory_symlink(target, dir / privateFolderName(goneMaker()));
    const fs::path otherUser = plantFolder(dir.path(), goneMaker());
    ASSERT_EQ(::chown(otherUser.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)), 0);
    removeStaleTemporaries(dir.path());
    EXPECT_EQ(namesIn(withFile), (std::set<std::string> {"1.wav", "notes.txt"}));
    EXPECT_FALSE(fs::exists(nested));  // an abandoned folder inside one is swept with it
    EXPECT_EQ(namesIn(target), std::set<std::string> {"0.wav"});
    EXPECT_EQ(namesIn(otherUser), std::set<std::string> {"0.wav"});
    EXPECT_EQ(textOf(dir / "victim.wav"), "precious");
}

// Once per folder per run; a live temporary of this process is never swept.
TEST(TemporarySweep, OncePerFolderPerRunAndNeverALiveTemporary) {
    TempDir dir;
    std::string reason;
    std::optional<TemporaryFile> live = TemporaryFile::create(dir / "out.wav", reason, TemporaryKind::named);
    ASSERT_TRUE(live) << reason;
    forgetSweptFolders();
    removeStaleTemporariesOncePerRun(dir.path());
    EXPECT_EQ(namesIn(dir.path()).size(), 1u);
    const fs::path stale = plantFolder(dir.path(), goneMaker());
    removeStaleTemporariesOncePerRun(dir.path());
    EXPECT_TRUE(fs::exists(stale));
    forgetSweptFolders();
    removeStaleTemporariesOncePerRun(dir.path());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live->path()));
    ASSERT_TRUE(live->putInPlace({}, reason)) << reason;
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string> {"out.wav"});
}

}  // namespace
