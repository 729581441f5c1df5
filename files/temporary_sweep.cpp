// The sweep of stale temporaries: by name, by owner process, by lock; never through a link.
#include "files/temporary_sweep.h"

#include "files/temporary_names.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

bool processGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes `name` in `folder` when it is a regular file that nobody holds locked: a writer on
// another machine, whose pid means nothing here, keeps its lock (see TemporaryFile::create).
void removeIfUnlocked(int folder, const char* name) {
    struct stat entry { };
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)) return;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Some network file systems lock only what is open for writing.
    int file = ::openat(folder, name, O_RDWR | flags);
    if (file < 0 && errno == EACCES) file = ::openat(folder, name, O_RDONLY | flags);
    if (file < 0) return;
    struct stat opened { };
    if (::fstat(file, &opened) == 0 && opened.st_ino == entry.st_ino && opened.st_dev == entry.st_dev
        && ::flock(file, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(folder, name, 0);
    ::close(file);
}

void sweepFolder(int folder) {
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
std::set<std::pair<dev_t, ino_t>> sweptFolders;

}  // namespace

void removeStaleTemporaries(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    sweepFolder(descriptor);
    ::close(descriptor);
}

void removeStaleTemporariesOncePerRun(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat status { };
    bool first = false;
    if (::fstat(descriptor, &status) == 0) {
        std::lock_guard lock(sweptMutex);
        first = sweptFolders.emplace(status.st_dev, status.st_ino).second;
    }
    if (first) sweepFolder(descriptor);
    ::close(descriptor);
}

void forgetSweptFolders() {
    std::lock_guard lock(sweptMutex);
    sweptFolders.clear();
}

}  // namespace files
