// SPDX-License-Identifier: GPL-3.0-or-later
// Removing the temporaries that killed runs left: only private folders named as this
// program names them (temporary_names.h), of our user, whose name proves their maker gone,
// and in them only files of the names we give.
#pragma once

#include <filesystem>

namespace files {

// Removes from `folder` the private folders (private_folder.h) that a process on this
// machine and in this container made and that no longer runs, with the files of our
// names in them. A folder of another machine or container, of a live process, of another
// user, or holding anything else stays (its files of our names may go). Links are never
// followed. Errors are ignored: what cannot be removed is left.
void removeStaleTemporaries(const std::filesystem::path& folder);

// The same, but only the first time in a run that it is asked for that folder (by device
// and inode); a render asks before each output it writes there. Settings saves never ask:
// the folders they write to hold the user's own files.
void removeStaleTemporariesOncePerRun(const std::filesystem::path& folder);

// A new run begins: each folder is swept again, once, the next time it is asked for.
void forgetSweptFolders();

}  // namespace files
