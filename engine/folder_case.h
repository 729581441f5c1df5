// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a folder compares file names ignoring case (a FAT or exFAT stick, a mounted
// Windows or macOS share, an ext4 folder with case folding), and names folded for
// comparing there.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// `name` as a case-insensitive file system compares it: every letter of UTF-8 text in
// lower case; where `name` is not UTF-8, only its ASCII letters. Never fails.
std::string foldedName(std::string_view name);

// Whether `folder` folds case: a new, uniquely named probe file is made in it and looked
// up in upper case, then removed (only while that name still holds the file made). False
// when the folder cannot be probed (missing, not writable): nothing is written there then.
bool folderFoldsCase(const std::string& folder);

}  // namespace engine
