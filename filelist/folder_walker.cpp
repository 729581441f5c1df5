// SPDX-License-Identifier: GPL-3.0-or-later
// Reads each folder whole before reporting it, so its files come before its subfolders
// and both come in natural name order.
#include "filelist/folder_walker.h"

#include "filelist/file_probe.h"
#include "filelist/natural_order.h"

#include <dirent.h>

#include <set>

namespace filelist {

namespace {

// One walker serves a whole walkFolders call, so visited_ spans all the listed trees; it keeps
// references, so the flag and the callbacks must outlive it.
class Walker {
public:
    Walker(const std::atomic<bool>& abort, const WalkEvents& events) : abort_(abort), events_(events) { }

    void walk(std::string folder) {
        if (!folder.ends_with('/')) folder += '/';
        const EntryStatus status = entryStatus(folder);
        // The identity is recorded before the descent, so a link back to a folder still being
        // walked fails the insert and the recursion ends.
        if (status.kind != EntryStatus::Kind::folder || !visited_.insert(status.identity).second) return;

        struct File {
            std::string name;
            long long createdMs;
        };
        std::vector<File> files;
        std::vector<std::string> subfolders;
        DIR* dir = opendir(folder.c_str());
        if (!dir) return;
        while (const dirent* entry = readdir(dir)) {
            if (abort_) break;  // a huge folder should not hold up Cancel
            const std::string name = entry->d_name;
            if (name.starts_with('.')) continue;  // hidden, and "." and ".."
            const EntryStatus child = entryStatus(folder + name);
            if (child.kind == EntryStatus::Kind::file) files.push_back({name, child.createdMs});
            if (child.kind == EntryStatus::Kind::folder) subfolders.push_back(name);
        }
        // Closed before the recursion below, so a walk holds one directory stream open at a time,
        // however deep the tree.
        closedir(dir);

        // A break above leaves both lists incomplete; returning here keeps a half-read folder from
        // being reported.
        if (abort_) return;
        events_.folder(folder);
        std::vector<std::string> fileNames;
        fileNames.reserve(files.size());
        for (const File& file : files)
            fileNames.push_back(file.name);
        // The order holds positions, not names: "clip_10", "clip_2" gives 1, 0, and files[k] keeps
        // each name with its creation time.
        for (const std::size_t k : naturalOrder(fileNames)) {
            if (abort_) return;
            events_.file(folder, files[k].name, files[k].createdMs);
        }
        for (const std::size_t k : naturalOrder(subfolders)) {
            if (abort_) return;
            walk(folder + subfolders[k] + '/');
        }
    }

private:
    const std::atomic<bool>& abort_;
    const WalkEvents& events_;
    std::set<FolderIdentity> visited_;
};

}  // namespace

void walkFolders(const std::vector<std::string>& folders, const std::atomic<bool>& abort, const WalkEvents& events) {
    Walker walker(abort, events);
    for (const std::string& folder : folders) {
        if (abort) return;
        // An empty string would gain a slash in walk and become "/", the root of the file system.
        if (!folder.empty()) walker.walk(folder);
    }
}

}  // namespace filelist
