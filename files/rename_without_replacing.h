// SPDX-License-Identifier: GPL-3.0-or-later
// Giving a file a name that must not exist yet: never replacing a file, nor following a
// link planted at that name, not even in a race.
#pragma once

#include <string>

namespace files {

// Renames `from` in the folder `fromFolder` to `to` in `toFolder` (descriptors, or
// AT_FDCWD for paths) only when nothing, not even a dangling link, is called `to` (in
// any spelling a folder that ignores case takes for it). Where the file system cannot
// rename without replacing, a hard link and an unlink of `from` do it; where it has no
// hard links either (FAT, exFAT, some shares), renameOverClaimedName(). False with errno
// set when it cannot (EEXIST when `to` is taken); then both names are as they were.
bool renameWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// The way for file systems with neither: `to` is first claimed by creating it, empty
// and exclusive, then `from` is renamed over that claim once it is seen to be still the
// very file made. False with errno set when `to` is taken (EEXIST) or the rename fails;
// then `from` stays and the claim, if still ours, is removed. A kill between the two
// steps leaves an empty file at `to`.
bool renameOverClaimedName(int fromFolder, const std::string& from, int toFolder, const std::string& to);

}  // namespace files
