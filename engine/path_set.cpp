// SPDX-License-Identifier: GPL-3.0-or-later
// Paths compared by identity and by folder entry, case-folded where the folder folds case.
#include "engine/path_set.h"

#include "engine/folder_case.h"

#include <filesystem>
#include <sys/stat.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// stat follows links, so a link and its target share one identity. A path with no file behind it
// has none and can be matched by entry alone.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::string& path) {
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::pair(status.st_dev, status.st_ino);
}

}  // namespace

bool PathSet::foldsCase(const std::string& folder) {
    // A folder still to be made folds as the nearest one that exists.
    fs::path existing = folder;
    std::error_code ec;
    // Climbs until a folder exists: for /out/new/sub with only /out there, /out is asked. The root
    // has no relative part, which ends the loop.
    while (!fs::is_directory(existing, ec) && existing.has_relative_path())
        existing = existing.parent_path();
    // emplace puts in a placeholder only for a folder not seen before, so the probe runs once and
    // later calls use the kept answer.
    const auto [known, isNew] = foldingFolders_.emplace(existing.string(), false);
    if (isNew) known->second = folderFoldsCase(existing.string());
    return known->second;
}

std::string PathSet::entryOf(const std::string& path) {
    const fs::path written(path);
    std::error_code ec;
    // Links are resolved in the folder only; the last name stays as written, so a link counts as
    // an entry of its own. The weak form allows folders that do not exist yet.
    fs::path folder
        = fs::weakly_canonical(fs::absolute(written.parent_path().empty() ? "." : written.parent_path(), ec), ec);
    if (ec) folder = written.parent_path();
    const std::string name = written.filename().string();
    return folder.string() + "/" + (foldsCase(folder.string()) ? foldedName(name) : name);
}

void PathSet::add(const std::string& path, std::size_t tag) {
    // Identity is taken at the time of adding; a file made later is found only through its entry.
    if (const auto identity = identityOf(path)) files_.emplace(*identity, tag);
    entries_.emplace(entryOf(path), tag);
}

std::optional<std::size_t> PathSet::find(const std::string& path) {
    if (const auto identity = identityOf(path))
        if (const auto found = files_.find(*identity); found != files_.end()) return found->second;
    return findEntry(path);
}

std::optional<std::size_t> PathSet::findEntry(const std::string& path) {
    if (const auto found = entries_.find(entryOf(path)); found != entries_.end()) return found->second;
    return std::nullopt;
}

}  // namespace engine
