// SPDX-License-Identifier: GPL-3.0-or-later
// The paths already in the list, kept sorted: every way of adding files asks it first,
// so no file is listed twice.
#pragma once

#include <string>
#include <vector>

namespace filelist {

// Paths compare byte for byte, as the Linux file system compares names.
class ListedPaths {
public:
    // True when `path` is listed (binary search).
    bool contains(const std::string& path) const;
    // Lists the paths of `candidates` that are neither listed nor repeated earlier in
    // `candidates`, and returns their positions in `candidates`, in order.
    std::vector<std::size_t> addNew(const std::vector<std::string>& candidates);
    // Forgets `path`; nothing happens when it is not listed.
    void remove(const std::string& path);
    void clear() { sorted_.clear(); }
    std::size_t size() const { return sorted_.size(); }

private:
    std::vector<std::string> sorted_;
};

}  // namespace filelist
