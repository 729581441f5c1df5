// SPDX-License-Identifier: GPL-3.0-or-later
// What a row needs to know of a file on disk: its length and its dates. Safe from any
// thread; none of these decodes audio.
#pragma once

#include <QDateTime>

#include <optional>
#include <string>

namespace filelist {

// The file's length in milliseconds, rounded to whole seconds (halves to even), from
// the decoder's exact frame count. 0 when the audio library cannot open the file.
int probeLengthMs(const std::string& path);

// The last modification time in local time, to 2 seconds as file dates on FAT disks
// are kept (odd seconds round down). Invalid when the file cannot be examined.
QDateTime modificationTime(const std::string& path);

// The file system's identity of a folder (links followed), for telling when a walk
// comes back to a folder it has seen.
struct FolderIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    friend auto operator<=>(const FolderIdentity&, const FolderIdentity&) = default;
};

// What a walk needs of one entry, links followed, from one system call.
struct EntryStatus {
    enum class Kind { missing, folder, file, other } kind = Kind::missing;
    FolderIdentity identity;
    // The creation (birth) time where the file system keeps one, else the last
    // modification time; milliseconds since the epoch.
    long long createdMs = 0;
};
EntryStatus entryStatus(const std::string& path);

}  // namespace filelist
