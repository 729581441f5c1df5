// SPDX-License-Identifier: GPL-3.0-or-later
// A sorted vector: the test is a binary search, and a batch joins in one merge, so a
// drop of 100,000 files costs n log n rather than n squared.
#include "filelist/listed_paths.h"

#include <algorithm>
#include <unordered_set>

namespace filelist {

bool ListedPaths::contains(const std::string& path) const {
    return std::binary_search(sorted_.begin(), sorted_.end(), path);
}

void ListedPaths::remove(const std::string& path) {
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), path);
    if (at != sorted_.end() && *at == path) sorted_.erase(at);
}

std::vector<std::size_t> ListedPaths::addNew(const std::vector<std::string>& candidates) {
    std::vector<std::size_t> accepted;
    std::unordered_set<std::string_view> inBatch;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& path = candidates[i];
        if (contains(path) || !inBatch.insert(path).second) continue;
        accepted.push_back(i);
    }
    const auto oldEnd = static_cast<std::ptrdiff_t>(sorted_.size());
    for (const std::size_t i : accepted)
        sorted_.push_back(candidates[i]);
    std::sort(sorted_.begin() + oldEnd, sorted_.end());
    std::inplace_merge(sorted_.begin(), sorted_.begin() + oldEnd, sorted_.end());
    return accepted;
}

}  // namespace filelist
