// SPDX-License-Identifier: GPL-3.0-or-later
// A set of paths compared as the file system compares them: two paths are the same file
// when they have the same device and inode, or name the same entry of the same folder
// (after resolving links in the folders), ignoring case where that folder folds case.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace engine {

class PathSet {
public:
    // Adds `path` as entry `tag`; a path already in the set keeps its first tag.
    void add(const std::string& path, std::size_t tag);
    // The tag of the entry that is the same file as `path`; nothing when none is.
    std::optional<std::size_t> find(const std::string& path);
    // The tag of the entry that names the same folder entry as `path`, whatever file is
    // there now; nothing when none does.
    std::optional<std::size_t> findEntry(const std::string& path);

private:
    // The resolved folder of `path` and its name in it, folded where the folder folds case.
    std::string entryOf(const std::string& path);
    bool foldsCase(const std::string& folder);

    std::map<std::pair<dev_t, ino_t>, std::size_t> files_;
    std::map<std::string, std::size_t> entries_;
    std::map<std::string, bool> foldingFolders_;  // probed once per folder
};

}  // namespace engine
