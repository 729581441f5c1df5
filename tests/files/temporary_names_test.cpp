// Our temporaries' names: each one made is known as ours, and no other name is.
#include "files/temporary_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

using namespace files;
namespace fs = std::filesystem;

TEST(TemporaryNames, EveryNameMadeIsKnownAsThisProcesssAndNew) {
    const long self = ::getpid();
    const std::string part = partName("out.wav");
    EXPECT_TRUE(part.starts_with("out.wav.")) << part;
    EXPECT_EQ(temporaryOwner(part), self) << part;
    EXPECT_NE(partName("out.wav"), part);

    const fs::path merging = mergeIntermediatePath("/music/out/a_WATERMARKED.wav");
    EXPECT_EQ(merging.parent_path(), "/music/out");
    EXPECT_TRUE(merging.filename().string().starts_with(".a_WATERMARKED.wav.")) << merging;
    EXPECT_EQ(temporaryOwner(merging.filename()), self) << merging;
    EXPECT_NE(mergeIntermediatePath("/music/out/a_WATERMARKED.wav"), merging.string());

    // What they stand in for is no temporary.
    EXPECT_EQ(temporaryOwner("out.wav"), std::nullopt);
    EXPECT_EQ(temporaryOwner("a_WATERMARKED.wav"), std::nullopt);
}

TEST(TemporaryNames, OnlyOurTemporaryNamesHaveAnOwner) {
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

}  // namespace
