// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep of stale temporaries: by name, by the maker that name records, by user; never through a link.
#include "files/temporary_sweep.h"

#include "files/process_identity.h"
#include "files/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

// A private folder inside a private folder: a named temporary of a merge's intermediate.
constexpr int deepestNesting = 2;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Calls `visit` with every name in `folder` but "." and "..".
template <typename Visit> void forEachEntry(int folder, Visit visit) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") visit(name);
    }
    ::closedir(dir);
}

void sweepFolder(int folder, int nesting);

// Removes the private folder `name` in `parent` when it is ours and its maker is gone.
void sweepPrivateFolder(int parent, const std::string& name, int nesting) {
    const std::optional<std::string_view> makerText = privateFolderMaker(name);
    const std::optional<ProcessIdentity> maker = makerText ? ProcessIdentity::parse(*makerText) : std::nullopt;
    if (!maker || !maker->provablyGone(ProcessIdentity::current())) return;
    struct stat named { };
    if (::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode)
        || named.st_uid != ::geteuid())
        return;
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    struct stat opened { };
    if (::fstat(folder, &opened) != 0 || !sameFile(opened, named)) {
        ::close(folder);
        return;
    }
    sweepFolder(folder, nesting + 1);
    forEachEntry(folder, [&](const std::string& entry) {
        struct stat status { };
        if (isPrivateEntryName(entry) && ::fstatat(folder, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode))
            ::unlinkat(folder, entry.c_str(), 0);
    });
    // Fails, and keeps the folder, when anything we did not make is in it.
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    ::close(folder);
}

void sweepFolder(int folder, int nesting) {
    if (nesting >= deepestNesting) return;
    forEachEntry(folder, [&](const std::string& name) {
        if (isPrivateFolderName(name)) sweepPrivateFolder(folder, name, nesting);
    });
}

std::mutex sweptMutex;
std::set<std::pair<dev_t, ino_t>> sweptFolders;

}  // namespace

void removeStaleTemporaries(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    sweepFolder(descriptor, 0);
    ::close(descriptor);
}

void removeStaleTemporariesOncePerRun(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat status { };
    bool first = false;
    if (::fstat(descriptor, &status) == 0) {
        std::lock_guard lock(sweptMutex);
        first = sweptFolders.emplace(status.st_dev, status.st_ino).second;
    }
    if (first) sweepFolder(descriptor, 0);
    ::close(descriptor);
}

void forgetSweptFolders() {
    std::lock_guard lock(sweptMutex);
    sweptFolders.clear();
}

}  // namespace files
