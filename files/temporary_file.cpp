// Temporaries no link can redirect: an unnamed file linked into place when complete, or an
// exclusive, no-follow, randomly named one renamed into place.
#include "files/temporary_file.h"

#include "files/rename_without_replacing.h"
#include "files/temporary_names.h"
#include "files/temporary_sweep.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

namespace fs = std::filesystem;

constexpr int nameAttempts = 16;

std::string reasonOf(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<TemporaryFile> TemporaryFile::create(const fs::path& target, std::string& reason, TemporaryKind kind) {
    const fs::path folderPath = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    int descriptor = -1;
    std::string temporaryName;
    if (kind == TemporaryKind::unnamed) {
        descriptor = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        const int error = errno;
        // Without /proc the unnamed file could not be given a name later.
        if (descriptor >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
            ::close(descriptor);
            descriptor = -1;
        } else if (descriptor < 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
            reason = reasonOf(error);
            ::close(folder);
            return std::nullopt;
        }
    }
    if (descriptor < 0) {
        kind = TemporaryKind::named;
        for (int attempt = 0; attempt < nameAttempts && descriptor < 0; ++attempt) {
            temporaryName = partName(name);
            descriptor
                = ::openat(folder, temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (descriptor < 0 && errno != EEXIST) break;
        }
        if (descriptor < 0) {
            reason = reasonOf(errno);
            ::close(folder);
            return std::nullopt;
        }
    }
    // Held while the file is open: the sweep of another machine sharing the folder skips it.
    ::flock(descriptor, LOCK_EX | LOCK_NB);
    return TemporaryFile(folder, descriptor, name, temporaryName, kind, folderPath.string());
}

TemporaryFile::TemporaryFile(int folder, int descriptor, std::string target, std::string name, TemporaryKind kind,
                             std::string folderPath)
    : folder_(folder), descriptor_(descriptor), target_(std::move(target)), name_(std::move(name)),
      folderPath_(std::move(folderPath)), kind_(kind) { }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), descriptor_(std::exchange(other.descriptor_, -1)),
      target_(std::move(other.target_)), name_(std::exchange(other.name_, {})),
      folderPath_(std::move(other.folderPath_)), kind_(other.kind_) { }

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        folder_ = std::exchange(other.folder_, -1);
        descriptor_ = std::exchange(other.descriptor_, -1);
        target_ = std::move(other.target_);
        name_ = std::exchange(other.name_, {});
        folderPath_ = std::move(other.folderPath_);
        kind_ = other.kind_;
    }
    return *this;
}

TemporaryFile::~TemporaryFile() { discard(); }

std::string TemporaryFile::path() const {
    if (kind_ == TemporaryKind::unnamed) return "/proc/self/fd/" + std::to_string(descriptor_);
    return (fs::path(folderPath_) / name_).string();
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
    const bool placed = (!options.keepReplacedMode || keepModeOfTarget())
        && (!options.syncFirst || ::fsync(descriptor_) == 0)
        && (kind_ == TemporaryKind::unnamed ? linkUnnamed(options.placement) : renameNamed(options.placement));
    if (placed)
        name_.clear();  // the temporary's name, if any, is now the target's
    else
        reason = errno == ESTALE ? "its temporary file was swapped for another meanwhile" : reasonOf(errno);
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

bool TemporaryFile::linkUnnamed(Placement placement) {
    const std::string self = path();
    auto linkAs = [&](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (placement == Placement::createNew) return linkAs(target_);
    // A link cannot replace a file: link under a fresh name, then rename that over the target.
    bool linked = false;
    for (int attempt = 0; attempt < nameAttempts && !linked; ++attempt) {
        name_ = partName(target_);
        linked = linkAs(name_);
        if (!linked && errno != EEXIST) break;
    }
    if (!linked) {
        const int error = errno;
        name_.clear();
        errno = error;
        return false;
    }
    return renameNamed(Placement::replace);  // on failure discard() unlinks the fresh name
}

bool TemporaryFile::renameNamed(Placement placement) {
    // Someone who can write the folder may have swapped the name for another file meanwhile.
    if (!nameStillOurs()) {
        errno = ESTALE;
        return false;
    }
    if (placement == Placement::createNew) return renameWithoutReplacing(folder_, name_, folder_, target_);
    return ::renameat(folder_, name_.c_str(), folder_, target_.c_str()) == 0;
}

bool TemporaryFile::nameStillOurs() const {
    struct stat named { };
    struct stat open { };
    return ::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(descriptor_, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void TemporaryFile::discard() noexcept {
    if (!name_.empty() && folder_ >= 0 && descriptor_ >= 0 && nameStillOurs()) ::unlinkat(folder_, name_.c_str(), 0);
    name_.clear();
    close();
}

void TemporaryFile::close() noexcept {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (folder_ >= 0) ::close(folder_);
    descriptor_ = -1;
    folder_ = -1;
}

}  // namespace files
