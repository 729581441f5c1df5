// Temporary outputs: put in place whole or not at all, never through a link, and the sweep
// of what killed runs left.
#include "engine/temporary_output.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <set>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace engine;
using testing_support::TempDir;
namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string textOf(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TemporaryOutput created(const fs::path& target, TemporaryKind kind, std::string_view bytes) {
    std::string reason;
    std::optional<TemporaryOutput> temporary = TemporaryOutput::create(target, reason, kind);
    EXPECT_TRUE(temporary) << reason;
    if (!temporary) throw std::runtime_error(reason);
    EXPECT_EQ(::write(temporary->descriptor(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return std::move(*temporary);
}

// The pid of a process that has ended.
long goneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(TemporaryOutput, PutInPlaceWholeOrNotAtAllEitherKind) {
    for (const TemporaryKind kind : {TemporaryKind::unnamed, TemporaryKind::named}) {
        SCOPED_TRACE(kind == TemporaryKind::unnamed ? "unnamed" : "named");
        TempDir dir;
        const fs::path out = dir / "out.wav";
        std::ofstream(out) << "earlier";
        std::string reason;

        TemporaryOutput replacing = created(out, kind, "complete");
        EXPECT_EQ(replacing.kind(), kind);
        EXPECT_EQ(textOf(replacing.path()), "complete");  // the path reopens it (tags are written so)
        EXPECT_EQ(namesIn(dir.path()).size(), kind == TemporaryKind::named ? 2u : 1u);
        ASSERT_TRUE(replacing.putInPlace(Placement::replace, reason)) << reason;
        EXPECT_EQ(textOf(out), "complete");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string> {"out.wav"});

        // A new file never replaces one, nor writes through a link: the temporary goes.
        std::ofstream(dir / "victim.txt") << "precious";
        fs::create_symlink(dir / "victim.txt", dir / "link.wav");
        for (const char* taken : {"out.wav", "link.wav"}) {
            TemporaryOutput exclusive = created(dir / taken, kind, "new");
            EXPECT_FALSE(exclusive.putInPlace(Placement::createNew, reason));
            EXPECT_FALSE(reason.empty());
        }
        EXPECT_EQ(textOf(out), "complete");
        EXPECT_EQ(textOf(dir / "victim.txt"), "precious");
        EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"link.wav", "out.wav", "victim.txt"}));

        ASSERT_TRUE(created(dir / "fresh.wav", kind, "fresh").putInPlace(Placement::createNew, reason)) << reason;
        EXPECT_EQ(textOf(dir / "fresh.wav"), "fresh");
        { TemporaryOutput dropped = created(dir / "dropped.wav", kind, "unfinished"); }
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> {"fresh.wav", "link.wav", "out.wav", "victim.txt"}));
    }
}

TEST(TemporaryOutput, MissingFolderIsAReasonNotATemporary) {
    TempDir dir;
    std::string reason;
    EXPECT_FALSE(TemporaryOutput::create(dir / "none/out.wav", reason));
    EXPECT_FALSE(reason.empty());
}

TEST(TemporaryOutput, OnlyOurTemporaryNamesHaveAnOwner) {
    const std::vector<std::pair<std::string, std::optional<long>>> cases {
        {"x.wav.123-0.part", 123},
        {"x.wav.123-00ff12ab34cd56ef.part", 123},
        {"a.b.mp3.9-12.part", 9},
        {".x_WATERMARKED.wav.4567-3.merging.wav", 4567},
        {"x.wav.123-0.part.bak", std::nullopt},
        {"x.wav.123-0.partial", std::nullopt},
        {"x.wav.123-0FF.part", std::nullopt},  // our hex is lower case
        {"x.wav.123-zz.part", std::nullopt},
        {"x.wav.123-.part", std::nullopt},
        {"x.wav.-5.part", std::nullopt},
        {"x.wav.0-1.part", std::nullopt},
        {".123-0.part", std::nullopt},  // no name before the tag
        {"x.wav.12a-0.part", std::nullopt},
        {"x.wav.123.part", std::nullopt},
        {"x.wav.1234567890-0.part", std::nullopt},
        {".x.wav.45-ab.merging.wav", std::nullopt},  // a merge counts in decimal
        {"x.wav.45-3.merging.wav", std::nullopt},    // intermediates are hidden files
    };
    for (const auto& [name, owner] : cases)
        EXPECT_EQ(temporaryOwner(name), owner) << name;
}

// The first temporary of a run in a folder removes what gone processes left there; a live
// process's file, a locked one (a writer on another machine), a link and other names stay.
TEST(TemporaryOutput, FirstTemporaryOfARunSweepsStaleOnesOfGoneProcesses) {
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
    { created(dir / "out.wav", TemporaryKind::unnamed, ""); }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>(kept.begin(), kept.end()));
    EXPECT_EQ(textOf(dir / "victim.txt"), "keep");

    // Once per folder per run: a later stale file waits for the next run.
    std::ofstream(dir / stale[0]) << "stale";
    { created(dir / "out.wav", TemporaryKind::named, ""); }
    EXPECT_TRUE(fs::exists(dir / stale[0]));
    forgetSweptFolders();
    { created(dir / "out.wav", TemporaryKind::named, ""); }
    EXPECT_FALSE(fs::exists(dir / stale[0]));
    ::close(locked);
}

}  // namespace
