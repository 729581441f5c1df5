// Temporaries no link can redirect: an unnamed file linked into place when complete, or an
// exclusive, no-follow, randomly named one; and the sweep of those a killed run left.
#include "engine/temporary_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Writes an output under a temporary identity and gives it its final name once complete.
// TemporaryOutput::create opens the target's folder, sweeps it once per run for leftovers of dead
// processes, and opens an unnamed file or a randomly named one. The caller writes through
// descriptor() or path(), then calls putInPlace, which links or renames according to the kind;
// without that call the destructor discards the file. Creating, renaming and unlinking work
// relative to one open folder descriptor, so moving the folder meanwhile does not split them.
// Threads share the record of swept folders under sweptMutex.
constexpr int nameAttempts = 16;

std::string reasonOf(int error) { return std::generic_category().message(error); }

// "NAME.<pid>-<16 hex digits>.part": the pattern removeStaleTemporaries knows.
std::string randomTemporaryName(const std::string& target) {
    std::random_device random;
    const unsigned long long bits = (static_cast<unsigned long long>(random()) << 32) | random();
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%ld-%016llx.part", static_cast<long>(::getpid()), bits);
    return target + tag;
}

bool allOf(std::string_view text, bool (*accepted)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), accepted);
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

// Signal 0 sends nothing and only checks the process. EPERM means it exists under another user, so
// ESRCH alone counts as gone.
bool processGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes `name` in `folder` when it is a regular file that nobody holds locked: a writer on
// another machine, whose pid means nothing here, keeps its lock (see create).
void removeIfUnlocked(int folder, const char* name) {
    struct stat entry { };
    // Looks at the entry itself, so a symbolic link is left alone rather than followed.
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)) return;
    // O_NONBLOCK keeps the open from hanging should a FIFO have taken the name since the check
    // above.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Some network file systems lock only what is open for writing.
    int file = ::openat(folder, name, O_RDWR | flags);
    if (file < 0 && errno == EACCES) file = ::openat(folder, name, O_RDONLY | flags);
    if (file < 0) return;
    struct stat opened { };
    // Inode and device must match the entry checked above, in case the name passed to another file
    // between the two calls. A lock that cannot be had at once means that someone still holds the
    // file.
    if (::fstat(file, &opened) == 0 && opened.st_ino == entry.st_ino && opened.st_dev == entry.st_dev
        && ::flock(file, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(folder, name, 0);
    ::close(file);
}

void sweepFolder(int folder) {
    // Opened anew because an O_PATH descriptor cannot be read as a directory, and because
    // closedir() closes the descriptor it was given while the caller still needs `folder`.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const auto owner = temporaryOwner(entry->d_name);
        if (owner && processGone(*owner)) removeIfUnlocked(folder, entry->d_name);
    }
    ::closedir(dir);
}

std::mutex sweptMutex;
// Device and inode identify a folder, so two paths to the same one count once.
std::set<std::pair<dev_t, ino_t>> sweptFolders;

void sweepOnce(int folder) {
    struct stat status { };
    if (::fstat(folder, &status) != 0) return;
    {
        // The folder is marked before its sweep and the lock ends with this block, so a slow sweep
        // does not hold up threads writing elsewhere.
        std::lock_guard lock(sweptMutex);
        if (!sweptFolders.emplace(status.st_dev, status.st_ino).second) return;
    }
    sweepFolder(folder);
}

}  // namespace

std::optional<long> temporaryOwner(const std::string& fileName) {
    std::string_view name = fileName;
    const bool merging = name.starts_with('.') && name.ends_with(".merging.wav");
    if (merging)
        name = name.substr(1, name.size() - 1 - std::string_view(".merging.wav").size());
    else if (name.ends_with(".part"))
        name.remove_suffix(std::string_view(".part").size());
    else
        return std::nullopt;
    // Example: "song.ogg.1234-00ff.part" has lost its suffix here; the last dot leaves the tag
    // "1234-00ff", so the owner is 1234 and the counter "00ff".
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view tag = name.substr(dot + 1);
    const auto dash = tag.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid = tag.substr(0, dash);
    const std::string_view counter = tag.substr(dash + 1);
    // Nine digits at most stay below 2^31, so std::stol cannot overflow even where long has 32
    // bits.
    if (!allOf(pid, isDigit) || pid.size() > 9 || counter.size() > 32) return std::nullopt;
    if (!allOf(counter, merging ? isDigit : isLowerHex)) return std::nullopt;
    const long owner = std::stol(std::string(pid));
    // Pid 0 must not reach kill(), where it stands for the caller's whole process group.
    if (owner <= 0) return std::nullopt;
    return owner;
}

void removeStaleTemporaries(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    sweepFolder(descriptor);
    ::close(descriptor);
}

void forgetSweptFolders() {
    std::lock_guard lock(sweptMutex);
    sweptFolders.clear();
}

std::optional<TemporaryOutput> TemporaryOutput::create(const fs::path& target, std::string& reason,
                                                       TemporaryKind kind) {
    const fs::path folderPath = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reason = reasonOf(errno);
        return std::nullopt;
    }
    sweepOnce(folder);

    int descriptor = -1;
    std::string temporaryName;
    if (kind == TemporaryKind::unnamed) {
        // Adding O_EXCL here would forbid linkat() from naming the file later.
        descriptor = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        const int error = errno;
        // Without /proc the unnamed file could not be given a name later.
        if (descriptor >= 0 && ::access("/proc/self/fd", X_OK) != 0) {
            ::close(descriptor);
            descriptor = -1;
        } else if (descriptor < 0 && error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
            // The three errors excluded above lead to the named fallback, as they can mean that
            // unnamed files are not supported. Any other error is reported at once.
            reason = reasonOf(error);
            ::close(folder);
            return std::nullopt;
        }
    }
    if (descriptor < 0) {
        // From here on path() and putInPlace must take the named route, whatever the caller asked
        // for.
        kind = TemporaryKind::named;
        for (int attempt = 0; attempt < nameAttempts && descriptor < 0; ++attempt) {
            temporaryName = randomTemporaryName(name);
            descriptor
                = ::openat(folder, temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            // Only a name already taken is worth another draw.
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
    return TemporaryOutput(folder, descriptor, name, temporaryName, kind, folderPath.string());
}

TemporaryOutput::TemporaryOutput(int folder, int descriptor, std::string target, std::string name, TemporaryKind kind,
                                 std::string folderPath)
    : folder_(folder), descriptor_(descriptor), target_(std::move(target)), name_(std::move(name)),
      folderPath_(std::move(folderPath)), kind_(kind) { }

// Leaves `other` with -1 descriptors and no name, so its destructor neither closes nor unlinks
// what moved here.
TemporaryOutput::TemporaryOutput(TemporaryOutput&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), descriptor_(std::exchange(other.descriptor_, -1)),
      target_(std::move(other.target_)), name_(std::exchange(other.name_, {})),
      folderPath_(std::move(other.folderPath_)), kind_(other.kind_) { }

TemporaryOutput& TemporaryOutput::operator=(TemporaryOutput&& other) noexcept {
    if (this != &other) {
        // Without this the old descriptors would leak and a named temporary would stay on disk.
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

TemporaryOutput::~TemporaryOutput() { discard(); }

std::string TemporaryOutput::path() const {
    if (kind_ == TemporaryKind::unnamed) return "/proc/self/fd/" + std::to_string(descriptor_);
    return (fs::path(folderPath_) / name_).string();
}

bool TemporaryOutput::putInPlace(Placement placement, std::string& reason) {
    if (descriptor_ < 0) {
        reason = reasonOf(EBADF);
        return false;
    }
    const bool placed
        = kind_ == TemporaryKind::unnamed ? linkUnnamed(placement, reason) : renameNamed(placement, reason);
    if (placed) name_.clear();  // the temporary's name, if any, is now the target's
    // Runs after a failure as well, so there is one attempt per temporary: the written data is
    // gone when this returns false.
    discard();
    return placed;
}

bool TemporaryOutput::linkUnnamed(Placement placement, std::string& reason) {
    const std::string self = path();
    // The /proc entry is a symbolic link; AT_SYMLINK_FOLLOW makes linkat() name the open file
    // behind it.
    auto linkAs = [&](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (placement == Placement::createNew) {
        // linkat() fails with EEXIST if anything has the name, so check and creation are one step.
        if (linkAs(target_)) return true;
        reason = reasonOf(errno);
        return false;
    }
    // A link cannot replace a file: link under a fresh name, then rename that over the target.
    bool linked = false;
    for (int attempt = 0; attempt < nameAttempts && !linked; ++attempt) {
        name_ = randomTemporaryName(target_);
        linked = linkAs(name_);
        if (!linked && errno != EEXIST) break;
    }
    if (!linked) {
        reason = reasonOf(errno);
        // No link was made, and the last name tried may belong to another file, so discard() must
        // not unlink it.
        name_.clear();
        return false;
    }
    // Both names lie in the same folder, so the rename is atomic: others see the old file or the
    // complete new one.
    if (::renameat(folder_, name_.c_str(), folder_, target_.c_str()) == 0) return true;
    reason = reasonOf(errno);
    return false;  // discard() unlinks the fresh name
}

bool TemporaryOutput::renameNamed(Placement placement, std::string& reason) {
    if (placement == Placement::replace) {
        if (::renameat(folder_, name_.c_str(), folder_, target_.c_str()) == 0) return true;
    } else {
        if (::renameat2(folder_, name_.c_str(), folder_, target_.c_str(), RENAME_NOREPLACE) == 0) return true;
        // A file system without the flag: a link cannot replace either.
        if ((errno == EINVAL || errno == ENOSYS)
            && ::linkat(folder_, name_.c_str(), folder_, target_.c_str(), 0) == 0) {
            ::unlinkat(folder_, name_.c_str(), 0);
            // The link alone put the file in place, so success does not depend on the unlink.
            return true;
        }
    }
    reason = reasonOf(errno);
    return false;
}

void TemporaryOutput::discard() noexcept {
    // Must precede close(), which gives up folder_. An unnamed file has no name to remove and goes
    // away with its descriptor.
    if (!name_.empty() && folder_ >= 0) ::unlinkat(folder_, name_.c_str(), 0);
    name_.clear();
    close();
}

// Closing the file also releases the lock taken in create(). The reset to -1 makes a repeated call
// do nothing, as when the destructor follows discard().
void TemporaryOutput::close() noexcept {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (folder_ >= 0) ::close(folder_);
    descriptor_ = -1;
    folder_ = -1;
}

}  // namespace engine
