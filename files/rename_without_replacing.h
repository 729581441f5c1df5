// Giving a file a name that must not exist yet: never replacing a file, nor following a
// link planted at that name, not even in a race.
#pragma once

#include <string>

namespace files {

// Renames `from` in the folder `fromFolder` to `to` in `toFolder` (descriptors, or
// AT_FDCWD for paths) only when nothing, not even a dangling link, is called `to`. Where
// the file system cannot rename without replacing, a hard link and an unlink of `from`
// do it. False with errno set when it cannot (EEXIST when `to` is taken); then both
// names are as they were.
bool renameWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to);

}  // namespace files
