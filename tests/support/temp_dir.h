// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder per test, removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
public:
    // Creates a fresh, empty folder under the system's temporary folder; throws
    // std::filesystem::filesystem_error when it cannot.
    TempDir();
    // Removes the folder and its contents, even where a test took write access away;
    // never throws.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
