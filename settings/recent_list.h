// SPDX-License-Identifier: GPL-3.0-or-later
// The recent watermark files and output directories: sorted, without duplicates, kept in
// a text file of one path per line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace settings {

class RecentList {
public:
    // Paths in alphabetical order: A to Z compared without letter case first, then
    // exactly, so that two paths are one entry only when they are the same text, as the
    // file system sees them.
    const std::vector<std::string>& entries() const { return entries_; }

    // Adds `path` in its place; false (and no change) when it is empty or already listed.
    bool add(const std::string& path);

    // Replaces the entries with the lines of the file at `path` (empty lines dropped);
    // false, with the list left empty, when the file cannot be opened.
    bool load(const std::filesystem::path& path);
    // Writes the entries to `path` (UTF-16 LE, byte-order mark, CRLF after each) in one
    // step; false when it could not be written, and then the old file is left whole.
    bool save(const std::filesystem::path& path) const;

private:
    std::vector<std::string> entries_;
};

}  // namespace settings
