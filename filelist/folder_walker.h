// SPDX-License-Identifier: GPL-3.0-or-later
// Walks folder trees for the folder scan, reporting in a fixed order: each folder,
// then its own files in natural name order ("clip_2" before "clip_10", case folded),
// then its subfolders in the same order, depth first. Runs on whatever thread calls it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace filelist {

struct WalkEvents {
    // A folder about to be reported, full path ending with "/".
    std::function<void(const std::string& folder)> folder;
    // A regular file (links followed) of the last reported folder.
    std::function<void(const std::string& folder, const std::string& name, long long createdMs)> file;
};

// Walks each of `folders` in order. Hidden entries (names starting with ".") are
// skipped, but a listed folder is walked whatever its name; links are followed, and a
// folder met again (same device and inode, as through a link back up its own tree, or
// a folder listed twice) is not walked twice. Folders that cannot be listed, broken
// links and entries that are neither files nor folders yield nothing. Once `abort` is
// set, no further report starts. Returns when the walk has ended.
void walkFolders(const std::vector<std::string>& folders, const std::atomic<bool>& abort, const WalkEvents& events);

}  // namespace filelist
