// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary file for a final path: written through its descriptor, put in place in one
// step once complete, and never reachable through a link planted beside it. The one way
// this program writes a file that others may be reading: settings saves and outputs alike.
#pragma once

#include "files/private_folder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// How a finished temporary takes its final name.
enum class Placement {
    replace,    // an existing file of that name (or a link there, not followed) is replaced in one step
    createNew,  // the final name must not exist yet (a link there is not followed either)
};

// Where the temporary lives until it is put in place.
enum class TemporaryKind {
    unnamed,  // no name at all (O_TMPFILE): nothing is left if the process dies
    named,    // a file in a private folder of its own beside the target (private_folder.h),
              // out of others' reach; the fallback where the file system has no unnamed files
};

// What putting a finished temporary in place involves besides the name.
struct PlaceOptions {
    Placement placement = Placement::replace;
    // The bytes reach the disk before the name does, so a power cut leaves the old file or
    // the new one. Settings saves want it; renders do not (it cost a WAV render about 40%).
    bool syncFirst = false;
    // A replaced regular file's permission bits carry over to its replacement; otherwise
    // the file has mode 0666 less the umask, as any new file.
    bool keepReplacedMode = false;
};

// Move-only; the destructor discards a temporary that was not put in place.
class TemporaryFile {
public:
    // A new empty temporary in the folder of `target` (a link to a folder is followed,
    // a link at any file name is not), mode 0666 less the umask. `kind` unnamed falls back to named where the file system cannot
    // make unnamed files; named forces the fallback. Sweeping stale ones is the caller's
    // choice (temporary_sweep.h).
    // Nothing, with `reason` set, when the folder is missing or unwritable.
    static std::optional<TemporaryFile> create(const std::filesystem::path& target, std::string& reason,
                                               TemporaryKind kind = TemporaryKind::unnamed);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Open for reading and writing; stays owned by this object.
    int descriptor() const { return descriptor_; }
    // A path that opens this same file while it is open ("/proc/self/fd/N", or its name in
    // its private folder, which no one else can change).
    std::string path() const;
    TemporaryKind kind() const { return kind_; }

    // Writes all of `bytes` at the descriptor's position, retrying short writes; false on
    // any error (a full disk), with `reason` set. The temporary stays to be discarded.
    bool write(std::string_view bytes, std::string& reason);

    // Puts the finished file at the target path as `options` say and closes it. False with
    // `reason` set when it cannot (a sync or a mode fails, the name is taken for
    // createNew, the folder went): the temporary is then discarded and the target left as
    // it was.
    bool putInPlace(const PlaceOptions& options, std::string& reason);
    // Closes and removes the temporary; nothing of it stays. Done by the destructor too.
    void discard() noexcept;

private:
    TemporaryFile(int folder, int descriptor, std::string target, std::string folderPath);
    bool keepModeOfTarget();
    bool linkUnnamed(Placement placement, std::string& reason);
    bool renameNamed(Placement placement);
    bool nameStillOurs() const;
    void close() noexcept;

    int folder_ = -1;                       // the target's folder, held open so every step acts in the same one
    int descriptor_ = -1;                   // the temporary file
    std::string target_;                    // the final name inside folder_
    std::string folderPath_;                // for the private folder's path
    std::optional<PrivateFolder> private_;  // where the temporary has its name, once it has one
    std::string name_;                      // the temporary's name inside private_, while it has one
    TemporaryKind kind_ = TemporaryKind::unnamed;
};

}  // namespace files
