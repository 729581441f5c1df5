// SPDX-License-Identifier: GPL-3.0-or-later
// Temporaries no link can redirect: an unnamed file linked into place when complete, or an
// exclusive one in a private folder renamed into place.
#include "files/temporary_file.h"

#include "files/rename_without_replacing.h"
#include "files/temporary_names.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

namespace fs = std::filesystem;

std::string reasonOf(int error) { return std::generic_category().message(error); }

// The target's extension where it is a plain one, so the temporary is of the same kind
// to those that look at names; otherwise none.
std::string entryExtension(const std::string& target) {
    const std::string extension = fs::path(target).extension().string();
    const bool plain = extension.size() > 1 && extension.size() <= 17
        && std::all_of(extension.begin() + 1, extension.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    return plain ? extension : std::string();
}

}  // namespace

std::optional<TemporaryFile> TemporaryFile::create(const fs::path& target, std::string& reason, TemporaryKind kind) {
    const fs::path folderPath = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    TemporaryFile made(folder, -1, target.filename().string(), folderPath.string());
    if (kind == TemporaryKind::unnamed) {
        made.descriptor_ = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        const int error = errno;
        // Without /proc the unnamed file could not be given a name later.
        if (made.descriptor_ >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
            ::close(made.descriptor_);
            made.descriptor_ = -1;
        } else if (made.descriptor_ < 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
            reason = reasonOf(error);
            return std::nullopt;
        }
    }
    if (made.descriptor_ >= 0) return made;
    made.kind_ = TemporaryKind::named;
    made.private_ = PrivateFolder::create(folder, made.folderPath_, reason);
    if (!made.private_) return std::nullopt;
    const std::string name = made.private_->newEntryName(entryExtension(made.target_));
    made.descriptor_
        = ::openat(made.private_->descriptor(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (made.descriptor_ < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    made.name_ = name;
    return made;
}

TemporaryFile::TemporaryFile(int folder, int descriptor, std::string target, std::string folderPath)
    : folder_(folder), descriptor_(descriptor), target_(std::move(target)), folderPath_(std::move(folderPath)) { }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), descriptor_(std::exchange(other.descriptor_, -1)),
      target_(std::move(other.target_)), folderPath_(std::move(other.folderPath_)),
      private_(std::exchange(other.private_, std::nullopt)), name_(std::exchange(other.name_, {})), kind_(other.kind_) {
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        folder_ = std::exchange(other.folder_, -1);
        descriptor_ = std::exchange(other.descriptor_, -1);
        target_ = std::move(other.target_);
        folderPath_ = std::move(other.folderPath_);
        private_ = std::exchange(other.private_, std::nullopt);
        name_ = std::exchange(other.name_, {});
        kind_ = other.kind_;
    }
    return *this;
}

TemporaryFile::~TemporaryFile() { discard(); }

std::string TemporaryFile::path() const {
    if (name_.empty() || !private_) return "/proc/self/fd/" + std::to_string(descriptor_);
    return (fs::path(private_->path()) / name_).string();
}

bool TemporaryFile::write(std::string_view bytes, std::string& reason) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            reason = reasonOf(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool TemporaryFile::putInPlace(const PlaceOptions& options, std::string& reason) {
    if (descriptor_ < 0) {
        reason = reasonOf(EBADF);
        return false;
    }
    bool placed
        = (!options.keepReplacedMode || keepModeOfTarget()) && (!options.syncFirst || ::fsync(descriptor_) == 0);
    if (!placed) {
        reason = reasonOf(errno);
    } else if (kind_ == TemporaryKind::unnamed) {
        placed = linkUnnamed(options.placement, reason);
    } else {
        placed = renameNamed(options.placement);
        if (!placed)
            reason = errno == ESTALE ? "its temporary file was swapped for another meanwhile" : reasonOf(errno);
    }
    if (placed) name_.clear();  // the temporary's name, if any, is now the target's
    discard();
    return placed;
}

bool TemporaryFile::keepModeOfTarget() {
    // The mode of what the user sees at that name, a link's file included; anything but a
    // regular file (nothing, a folder) gives no mode to keep.
    struct stat existing { };
    if (::fstatat(folder_, target_.c_str(), &existing, 0) != 0 || !S_ISREG(existing.st_mode)) return true;
    return ::fchmod(descriptor_, existing.st_mode & 07777) == 0;
}

bool TemporaryFile::linkUnnamed(Placement placement, std::string& reason) {
    const std::string self = path();
    if (placement == Placement::createNew) {
        if (::linkat(AT_FDCWD, self.c_str(), folder_, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        reason = reasonOf(errno);
        return false;
    }
    // A link cannot replace a file: link under a name in a private folder, then rename that
    // over the target.
    private_ = PrivateFolder::create(folder_, folderPath_, reason);
    if (!private_) return false;
    const std::string name = private_->newEntryName(entryExtension(target_));
    if (::linkat(AT_FDCWD, self.c_str(), private_->descriptor(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        reason = reasonOf(errno);
        return false;
    }
    name_ = name;
    if (renameNamed(Placement::replace)) return true;
    reason = reasonOf(errno);
    return false;  // discard() unlinks the name in the private folder
}

bool TemporaryFile::renameNamed(Placement placement) {
    // Only the owner of the private folder could have swapped the name; still, only our file moves.
    if (!nameStillOurs()) {
        errno = ESTALE;
        return false;
    }
    const int from = private_->descriptor();
    if (placement == Placement::createNew) return renameWithoutReplacing(from, name_, folder_, target_);
    return ::renameat(from, name_.c_str(), folder_, target_.c_str()) == 0;
}

bool TemporaryFile::nameStillOurs() const {
    struct stat named { };
    struct stat open { };
    return private_ && ::fstatat(private_->descriptor(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstat(descriptor_, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void TemporaryFile::discard() noexcept {
    if (!name_.empty() && descriptor_ >= 0 && nameStillOurs()) ::unlinkat(private_->descriptor(), name_.c_str(), 0);
    name_.clear();
    // Closed first: some file systems (FUSE) keep a removed file that is still open as a
    // hidden one in its folder, which could not then be removed.
    close();
    private_.reset();  // removed with it when empty
}

void TemporaryFile::close() noexcept {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (folder_ >= 0) ::close(folder_);
    descriptor_ = -1;
    folder_ = -1;
}

}  // namespace files
