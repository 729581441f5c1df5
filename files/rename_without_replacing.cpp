// SPDX-License-Identifier: GPL-3.0-or-later
// Rename without replace: renameat2's RENAME_NOREPLACE, else a hard link, else a rename
// over an empty file this call has just made exclusively.
#include "files/rename_without_replacing.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// True while `name` in `folder` is still the empty file `claim` describes.
bool stillOurClaim(int folder, const std::string& name, const struct stat& claim) {
    struct stat now { };
    return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode)
        && now.st_dev == claim.st_dev && now.st_ino == claim.st_ino && now.st_size == 0;
}

}  // namespace

bool renameWithoutReplacing(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a link cannot replace either.
    if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
        ::unlinkat(fromFolder, from.c_str(), 0);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return false;
    return renameOverClaimedName(fromFolder, from, toFolder, to);
}

bool renameOverClaimedName(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    // Nothing is claimed for a file that is not there.
    struct stat source { };
    if (::fstatat(fromFolder, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const int claim = ::openat(toFolder, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) return false;
    struct stat claimed { };
    if (::fstat(claim, &claimed) != 0) {
        const int error = errno;
        ::close(claim);
        errno = error;
        return false;
    }
    ::close(claim);
    // Someone who can write the folder may have put another file there meanwhile: it is theirs.
    if (!stillOurClaim(toFolder, to, claimed)) {
        errno = EEXIST;
        return false;
    }
    if (::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0) return true;
    const int error = errno;
    if (stillOurClaim(toFolder, to, claimed)) ::unlinkat(toFolder, to.c_str(), 0);
    errno = error;
    return false;
}

}  // namespace files
