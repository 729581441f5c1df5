// Rename without replace: renameat2's RENAME_NOREPLACE, or a hard link where it is missing.
#include "files/rename_without_replacing.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace files {

bool renameWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a link cannot replace either.
    if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) return false;
    ::unlinkat(fromFolder, from.c_str(), 0);
    return true;
}

}  // namespace files
