// SPDX-License-Identifier: GPL-3.0-or-later
// Private folders: made exclusive and 0700, named with their maker, removed when empty.
#include "files/private_folder.h"

#include "files/process_identity.h"
#include "files/temporary_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

// Makes a directory under a fresh name, keeps it and its parent open, and removes it when the
// owning object ends. The create that takes a path opens the parent and hands over to the one that
// takes a descriptor. Later steps work through the two held descriptors; a move passes them on and
// leaves -1 behind, which remove() skips.
constexpr int nameAttempts = 16;

std::string reasonOf(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<PrivateFolder> PrivateFolder::create(const std::filesystem::path& parent, std::string& reason) {
    // O_PATH is enough for the calls made relative to this descriptor and needs no read permission
    // on the parent.
    const int folder = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    std::optional<PrivateFolder> made = create(folder, parent.string(), reason);
    ::close(folder);
    return made;
}

std::optional<PrivateFolder> PrivateFolder::create(int parent, const std::string& parentPath, std::string& reason) {
    const std::string maker = ProcessIdentity::current().text();
    std::string name;
    // Starting at EEXIST lets the loop begin; after that only a name clash leads to another try,
    // and any other error ends it at once.
    int error = EEXIST;
    for (int attempt = 0; attempt < nameAttempts && error == EEXIST; ++attempt) {
        name = privateFolderName(maker);
        error = ::mkdirat(parent, name.c_str(), 0700) == 0 ? 0 : errno;
    }
    if (error != 0) {
        reason = reasonOf(error);
        return std::nullopt;
    }
    // A duplicate, so the object owns its parent descriptor and the caller may close its own.
    const int heldParent = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
    // O_NOFOLLOW makes the open fail if a link has taken the new folder's name.
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (heldParent < 0 || folder < 0) {
        // Read before the clean-up calls below, which may change errno.
        reason = reasonOf(errno);
        for (const int descriptor : {heldParent, folder})
            if (descriptor >= 0) ::close(descriptor);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        return std::nullopt;
    }
    return PrivateFolder(heldParent, folder, name, parentPath);
}

PrivateFolder::PrivateFolder(int parent, int folder, std::string name, std::string parentPath)
    : parent_(parent), folder_(folder), name_(std::move(name)), parentPath_(std::move(parentPath)) { }

// The entry counter moves along too, so the new owner does not repeat names already given in this
// folder.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : parent_(std::exchange(other.parent_, -1)), folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)), parentPath_(std::move(other.parentPath_)), nextEntry_(other.nextEntry_) { }

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        // The folder held so far is given up first; otherwise its descriptors would leak when
        // overwritten.
        remove();
        parent_ = std::exchange(other.parent_, -1);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        parentPath_ = std::move(other.parentPath_);
        nextEntry_ = other.nextEntry_;
    }
    return *this;
}

PrivateFolder::~PrivateFolder() { remove(); }

std::string PrivateFolder::path() const { return (std::filesystem::path(parentPath_) / name_).string(); }

std::string PrivateFolder::pathThroughDescriptor() const {
    if (::access("/proc/self/fd", X_OK) != 0) return path();
    return "/proc/self/fd/" + std::to_string(folder_);
}

std::string PrivateFolder::newEntryName(std::string_view extension) {
    return privateEntryName(nextEntry_++, extension);
}

// Compares device and inode of what the name now leads to with those of the open folder. Holding
// the folder open keeps its inode number from being reused, so a match means the same folder.
bool PrivateFolder::stillAtItsName() const {
    struct stat named { };
    struct stat open { };
    return ::fstatat(parent_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(folder_, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void PrivateFolder::remove() noexcept {
    // Fails, and leaves the folder for a later sweep, when anything is still in it.
    if (folder_ >= 0 && parent_ >= 0 && stillAtItsName()) ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
    // Closed only after the check and the removal above, which need both descriptors. Setting them
    // to -1 makes a second call do nothing.
    if (folder_ >= 0) ::close(folder_);
    if (parent_ >= 0) ::close(parent_);
    folder_ = -1;
    parent_ = -1;
}

}  // namespace files
