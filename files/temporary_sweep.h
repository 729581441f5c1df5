// Removing the temporaries that killed runs left: only files named as this program names
// them (temporary_names.h), of a process that is gone, and that nobody holds locked.
#pragma once

#include <filesystem>

namespace files {

// Removes from `folder` the regular files named like our temporaries (temporaryOwner)
// whose process is gone and which no one holds open under a lock (a temporary of a live
// process on another machine sharing the folder stays). Links are never followed.
// Errors are ignored: a stale file that cannot be removed is left.
void removeStaleTemporaries(const std::filesystem::path& folder);

// The same, but only the first time in a run that it is asked for that folder (by device
// and inode); a render asks before each output it writes there. Settings saves never ask:
// the folders they write to hold the user's own files.
void removeStaleTemporariesOncePerRun(const std::filesystem::path& folder);

// A new run begins: each folder is swept again, once, the next time it is asked for.
void forgetSweptFolders();

}  // namespace files
