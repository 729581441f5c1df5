// SPDX-License-Identifier: GPL-3.0-or-later
// The names this program gives its temporary files, made and recognised in this one
// place: the sweep of what killed runs left knows exactly these and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace files {

// ".sonoglyph-tmp-<32 random lower-case hex digits>-<maker>": a private folder
// (private_folder.h) beside the files it is for, named with the text of the process that
// makes it (ProcessIdentity::text()), so that the name says whose it is from the moment it
// exists. Random, so nothing can be planted there in advance. Never fails.
std::string privateFolderName(std::string_view maker);
// The maker's text in a name privateFolderName() makes; nothing for every other name.
std::optional<std::string_view> privateFolderMaker(std::string_view name);
// True for the names privateFolderName() makes.
inline bool isPrivateFolderName(std::string_view name) { return privateFolderMaker(name).has_value(); }

// "<n><extension>" (extension such as ".wav", or empty): a file inside a private folder.
// Never fails.
std::string privateEntryName(unsigned long long n, std::string_view extension);
// True for the names privateEntryName() makes with an extension of up to 16 letters and
// digits.
bool isPrivateEntryName(std::string_view name);

}  // namespace files
