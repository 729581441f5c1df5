// SPDX-License-Identifier: GPL-3.0-or-later
// Our temporaries' names: each one made is known as ours, and no other name is.
#include "files/temporary_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace files;

TEST(TemporaryNames, EveryNameMadeIsKnownAsOursAndNew) {
    const std::string folder = privateFolderName("maker");
    EXPECT_EQ(privateFolderMaker(folder), "maker") << folder;
    EXPECT_NE(privateFolderName("maker"), folder);
    for (const std::string& entry :
         {privateEntryName(0, ".wav"), privateEntryName(12, ""), privateEntryName(3, ".ini")})
        EXPECT_TRUE(isPrivateEntryName(entry)) << entry;
}

// A user may name a file or a folder anything; only ours, exactly, are known as ours.
TEST(TemporaryNames, OnlyOurNamesAreKnown) {
    const std::vector<std::string> folders {
        ".sonoglyph-tmp-0123456789abcdef0123456789abcdef-m",  // the one form that is ours
        ".sonoglyph-tmp-0123456789ABCDEF0123456789abcdef-m",  // our hex is lower case
        ".sonoglyph-tmp-0123456789abcdef0123456789abcdef",
        ".sonoglyph-tmp-0123456789abcdef0123456789abcdef-",
        ".sonoglyph-tmp-0123456789abcdef-m",
        ".sonoglyph-tmp-0123456789abcdef0123456789abcdef0-m",
        "sonoglyph-tmp-0123456789abcdef0123456789abcdef-m",
        "Interview.2023-12.part",
        "backup.12345-1.part",
    };
    for (const std::string& name : folders)
        EXPECT_EQ(isPrivateFolderName(name), name == folders.front()) << name;

    const std::vector<std::pair<std::string, bool>> entries {
        {"0", true},
        {"7.wav", true},
        {"12.mp3", true},
        {"a", false},
        {"a.wav", false},
        {"1.wav.part", false},
        {"1.", false},
        {".wav", false},
        {"1.w-v", false},
        {"-1.wav", false},
        {"1.abcdefghijklmnopq", false},
        {"123456789012345678901.wav", false},
    };
    for (const auto& [name, ours] : entries)
        EXPECT_EQ(isPrivateEntryName(name), ours) << name;
}

}  // namespace
