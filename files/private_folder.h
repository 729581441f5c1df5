// SPDX-License-Identifier: GPL-3.0-or-later
// A folder only this process made and only its owner can write, beside the files it is
// for: temporaries that need a name live in it until they are placed, out of reach of
// links planted by others who share the folder and of other runs' sweeps.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// Move-only; the destructor removes the folder when it is empty.
class PrivateFolder {
public:
    // A new folder, mode 0700, inside `parent` (a descriptor; `parentPath` names it for
    // path()), called privateFolderName() with this process as its maker. Nothing, with
    // `reason` set, when the folder cannot be made.
    static std::optional<PrivateFolder> create(int parent, const std::string& parentPath, std::string& reason);
    // The same in the folder at `parent` (a link to a folder is followed).
    static std::optional<PrivateFolder> create(const std::filesystem::path& parent, std::string& reason);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // Open on the folder itself; stays owned by this object.
    int descriptor() const { return folder_; }
    // The folder's path: its parent's path and its name.
    std::string path() const;
    // A path that reaches this very folder while it is open, even if someone who can
    // write its parent renames it and puts another there ("/proc/self/fd/N"); path()
    // where there is no /proc.
    std::string pathThroughDescriptor() const;
    // A name for a new file in the folder, "<n><extension>", never given twice by this
    // object. Never fails.
    std::string newEntryName(std::string_view extension);

private:
    PrivateFolder(int parent, int folder, std::string name, std::string parentPath);
    bool stillAtItsName() const;
    void remove() noexcept;

    int parent_ = -1;  // held open so the folder is removed from where it was made
    int folder_ = -1;
    std::string name_;
    std::string parentPath_;
    unsigned long long nextEntry_ = 0;
};

}  // namespace files
